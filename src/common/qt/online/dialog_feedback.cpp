#include "common/qt/online/dialog_feedback.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "common/core/messages.h"
#include "common/qt/dialogs/dialog_pictures.h"
#include "common/qt/online/service_messages.h"
#include "network/http_text_part.h"
#include "network/parser_simple.h"
#include "network/service_config.h"
#include "settings/application_info.h"
#include "settings/settings.h"

DialogFeedback::DialogFeedback(QWidget* parent) : QDialog(parent), mpRemote(std::make_unique<RemoteData>())
{
    init_dialog_pictures();
    if (objectName().isEmpty())
        setObjectName("DialogFeedback");
    resize(400, 478);
    setWindowTitle(tr("Send Feedback"));
    auto* const layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(6);

    auto* const typeRow = new QHBoxLayout;
    typeRow->setObjectName("horizontalLayout_2");
    auto* const typeLabel = new QLabel(tr("Feedback type:"), this);
    typeLabel->setObjectName("label_4");
    typeRow->addWidget(typeLabel);
    layout->addLayout(typeRow);

    auto* const buttons = new QHBoxLayout;
    buttons->setObjectName("horizontalLayout_3");
    buttons->setSpacing(3);
    auto const typeButton = [this, buttons](char const* name, QString const& text, char const* icon) {
        auto* const button = new QPushButton(QIcon(icon), text, this);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::ClickFocus);
        buttons->addWidget(button);
        return button;
    };
    mpButtonBravo = typeButton("buttonTypeBravo", tr("Bravo"), ":/icons/final/feedback_thumb.png");
    mpButtonIdea = typeButton("buttonTypeIdea", tr("Idea"), ":/icons/final/feedback_idea.png");
    mpButtonBug = typeButton("buttonTypeBug", tr("Bug"), ":/icons/final/feedback_bug.png");
    buttons->addItem(new QSpacerItem(40, 5, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(buttons);
    layout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* const emailLabel = new QLabel(tr("Email:"), this);
    emailLabel->setObjectName("label");
    layout->addWidget(emailLabel);
    mpEditEmail = new QLineEdit(this);
    mpEditEmail->setObjectName("editEmail");
    emailLabel->setBuddy(mpEditEmail);
    layout->addWidget(mpEditEmail);
    layout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* const messageLabel = new QLabel(tr("Message:"), this);
    messageLabel->setObjectName("label_2");
    layout->addWidget(messageLabel);
    mpEditMessage = new QPlainTextEdit(this);
    mpEditMessage->setObjectName("editMessage");
    mpEditMessage->setFocusPolicy(Qt::ClickFocus);
    messageLabel->setBuddy(mpEditMessage);
    layout->addWidget(mpEditMessage);
    layout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* const bottom = new QHBoxLayout;
    bottom->setObjectName("horizontalLayout_4");
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpLabelProcessing = new QLabel(this);
    mpLabelProcessing->setObjectName("labelMovieProcessing");
    bottom->addWidget(mpLabelProcessing);
    mpButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mpButtonBox->setObjectName("buttonBox");
    mpButtonBox->setFocusPolicy(Qt::StrongFocus);
    bottom->addWidget(mpButtonBox);
    layout->addLayout(bottom);
    setTabOrder(mpButtonBravo, mpButtonIdea);
    setTabOrder(mpButtonIdea, mpButtonBug);
    setTabOrder(mpButtonBug, mpEditEmail);
    setTabOrder(mpEditEmail, mpEditMessage);
    connect(mpButtonBox, &QDialogButtonBox::clicked, this, &DialogFeedback::on_buttonBox_clicked);

    mpButtonBox->button(QDialogButtonBox::Ok)->setText(tr("&Send"));
    Settings settings;
    mpEditEmail->setText(settings.value("email").toString());
    mpTypes = new QButtonGroup(this);
    mpTypes->setExclusive(true);
    for (QPushButton* const button : {mpButtonBravo, mpButtonBug, mpButtonIdea})
        mpTypes->addButton(button);
    mpButtonBravo->setChecked(true);
    mpEditEmail->setFocus();

    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [this](int oldDpi, int) {
        DpiManager const& dpi = DpiManager::GetInstance();
        QSize const minimum(dpi.GetScaledPixels(minimumWidth(), oldDpi), dpi.GetScaledPixels(minimumHeight(), oldDpi));
        QSize const current(dpi.GetScaledPixels(width(), oldDpi), dpi.GetScaledPixels(height(), oldDpi));
        setMinimumSize(minimum);
        resize(current);
    }, true);
}

DialogFeedback::~DialogFeedback()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
}

QPushButton* DialogFeedback::GetTypeButton(int index) const
{
    QPushButton* const buttons[] = {mpButtonBravo, mpButtonIdea, mpButtonBug};
    return index >= 0 && index < 3 ? buttons[index] : nullptr;
}

bool DialogFeedback::IsSending() const
{
    return !mpButtonBox->button(QDialogButtonBox::Ok)->isEnabled();
}

void DialogFeedback::on_buttonBox_clicked(QAbstractButton* button)
{
    if (button == mpButtonBox->button(QDialogButtonBox::Ok))
        Send();
    else if (button == mpButtonBox->button(QDialogButtonBox::Cancel))
        reject();
}

void DialogFeedback::Send()
{
    QString const email = mpEditEmail->text().trimmed();
    {
        Settings settings;
        settings.setValue("email", email);
    }
    if (!QRegularExpression(".*@.*\\..*").match(email).hasMatch()) {
        show_info(tr("Please fill out your email address."));
        mpEditEmail->setFocus();
        return;
    }
    QString const message = mpEditMessage->toPlainText();
    if (message.trimmed().isEmpty()) {
        show_info(tr("Please fill out your message."));
        mpEditMessage->setFocus();
        return;
    }
    OnSendBegin();
    QString const type = mpButtonBravo->isChecked() ? "bravo"
                         : mpButtonBug->isChecked() ? "bug"
                         : mpButtonIdea->isChecked() ? "idea"
                                                     : "";
    // The service takes nothing without its enciphered field: without the
    // deployment's key there is no server to reach.
    if (!ServiceConfig::HasCipher()) {
        OnSendEnd();
        show_error(service_not_configured_text());
        return;
    }
    using ServiceConfig::Line;
    QString const id = ServiceConfig::InfoText(
        {{Line::VersionNumber, QString::number(ApplicationInfoBase::GetVersionNumber())},
         {Line::VersionText, ApplicationInfoBase::GetVersionString()},
         {Line::HomeFolder, ServiceConfig::HomeFolderValue()},
         {Line::Platform, ApplicationInfoBase::PlatformToString(ApplicationInfoBase::GetPlatform())},
         {Line::Distribution, ApplicationInfoBase::DistributionToString(ApplicationInfoBase::GetDistribution())}});
    auto* const form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(create_http_text_part("id", ServiceConfig::PercentEncode(ServiceConfig::EncipherToBase64(id))));
    form->append(create_http_text_part("type", type));
    form->append(create_http_text_part("email", email));
    form->append(create_http_text_part("message", message));
    QString const address = Singleton<detail::ApplicationInfo>::GetInstance().GetFeedbackUrl();
    mpRemote->SetBodyCap(kServiceReplyCap);
    if (!mpRemote->Post(address, form, [this](QByteArray const& body) { OnReply(body); },
                        [this](int error, int status) { OnFailure(error, status); }, mTimeoutMs)) {
        OnSendEnd();
        show_error(service_not_configured_text());
    }
}

void DialogFeedback::OnSendBegin()
{
    mpLabelProcessing->setText(tr("Sending..."));
    mpButtonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
}

void DialogFeedback::OnSendEnd()
{
    mpLabelProcessing->clear();
    mpButtonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void DialogFeedback::OnFailure(int error, int status)
{
    OnSendEnd();
    show_error(service_failure_text(OnlineService::Server, error, status));
}

void DialogFeedback::OnReply(QByteArray const& body)
{
    OnSendEnd();
    QString const text = service_reply_text(body);
    if (text.isEmpty()) {
        show_info(tr("Thank you, your feedback was successfully sent."));
        accept();
        return;
    }
    show_service_message(OnlineService::Server, text);
}
