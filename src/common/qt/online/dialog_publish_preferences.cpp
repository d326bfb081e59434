#include "common/qt/online/dialog_publish_preferences.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHttpMultiPart>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/core/messages.h"
#include "common/qt/online/service_messages.h"
#include "network/gallery_account.h"
#include "network/gallery_config.h"
#include "network/http_text_part.h"
#include "network/parser_simple.h"
#include "settings/application_info.h"

DialogPublishPreferences::DialogPublishPreferences(QWidget* parent)
    : QDialog(parent), mpRemote(std::make_unique<RemoteData>())
{
    setObjectName("DialogPublishPreferences");
    resize(400, 226);
    setWindowTitle(tr("Publish Image Preferences"));
    auto* const outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout");
    auto* const form = new QFormLayout;
    form->setObjectName("formLayout");
    auto const row = [this, form](char const* labelName, QString const& text, char const* editName) {
        auto* const label = new QLabel(text, this);
        label->setObjectName(labelName);
        auto* const edit = new QLineEdit(this);
        edit->setObjectName(editName);
        label->setBuddy(edit);
        form->addRow(label, edit);
        return std::make_pair(label, edit);
    };
    auto const [labelAuthor, editAuthor] = row("labelAuthor", tr("Author:"), "editAuthor");
    auto const [labelEmail, editEmail] = row("labelEmail", tr("Email (Your ID):"), "editEmail");
    auto const [labelPassword, editPassword] = row("labelPassword", tr("Password:"), "editPassword");
    row("label_4", tr("Website:"), "editWebsite");
    mpEditAuthor = editAuthor;
    mpEditEmail = editEmail;
    mpEditPassword = editPassword;
    mpEditWebsite = findChild<QLineEdit*>("editWebsite");
    mpEditPassword->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    mpLabelRequired = new QLabel(tr("Required"), this);
    mpLabelRequired->setObjectName("labelRequired");
    mpLabelRequired->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->addRow(QString(), mpLabelRequired);
    outer->addLayout(form);
    mpButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mpButtonBox->setObjectName("buttonbox");
    mpButtonBox->setFocusPolicy(Qt::StrongFocus);
    outer->addWidget(mpButtonBox);
    setTabOrder(mpEditAuthor, mpEditEmail);
    setTabOrder(mpEditEmail, mpEditPassword);
    setTabOrder(mpEditPassword, mpEditWebsite);
    setTabOrder(mpEditWebsite, mpButtonBox);
    connect(mpButtonBox, &QDialogButtonBox::clicked, this, &DialogPublishPreferences::on_buttonbox_clicked);

    setMinimumWidth(400);
    setMaximumWidth(400);
    setMaximumHeight(minimumHeight() > 0 ? minimumHeight() : QWIDGETSIZE_MAX);
    for (QLabel* const label : {labelAuthor, labelEmail, labelPassword})
        label->setText(label->text() + " *");
    mpLabelRequired->setText("* " + mpLabelRequired->text());
}

DialogPublishPreferences::~DialogPublishPreferences() = default;

int DialogPublishPreferences::exec() { return QDialog::exec(); }

void DialogPublishPreferences::reject()
{
    ++mCheck;
    EndCheck();
    QDialog::reject();
}

void DialogPublishPreferences::showEvent(QShowEvent* event)
{
    // Unsaved edits of an earlier showing go; the password is the one
    // given in this run, if any.
    mpEditAuthor->setText(GalleryAccount::GetAuthor());
    mpEditEmail->setText(GalleryAccount::GetEmail());
    mpEditPassword->setText(GalleryAccount::GetPassword());
    mpEditWebsite->setText(GalleryAccount::GetWebsite());
    QDialog::showEvent(event);
}

void DialogPublishPreferences::on_buttonbox_clicked(QAbstractButton* button)
{
    if (button == mpButtonBox->button(QDialogButtonBox::Ok))
        Check();
    else if (button == mpButtonBox->button(QDialogButtonBox::Cancel))
        reject();
}

void DialogPublishPreferences::EndCheck()
{
    mChecking = false;
    mpButtonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void DialogPublishPreferences::Check()
{
    if (mChecking)
        return;
    QString const author = mpEditAuthor->text().trimmed();
    QString const email = mpEditEmail->text().trimmed();
    QString const password = mpEditPassword->text().trimmed();
    QString const website = mpEditWebsite->text().trimmed();
    struct Required
    {
        QString const& value;
        QLineEdit* edit;
        QString message;
    };
    Required const required[] = {{author, mpEditAuthor, tr("Please enter Author's name.")},
                                 {email, mpEditEmail, tr("Please enter your Email (Your ID).")},
                                 {password, mpEditPassword, tr("Please enter your Password.")}};
    for (Required const& field : required) {
        if (field.value.isEmpty()) {
            show_info(field.message);
            field.edit->setFocus();
            return;
        }
    }
    QString const address = GalleryConfig::GetListUrl();
    if (!GalleryAccount::MaySendPasswordTo(RemoteData::ParseUrl(address))) {
        // A password goes over an encrypted connection or not at all.
        show_error(tr("Nothing was sent: the %1 Gallery's address is not a secure (https) one, and the password "
                      "goes only over a secure connection.")
                       .arg(ApplicationInfoBase::GetProductName()));
        return;
    }
    auto* const form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(create_http_text_part("email", email));
    form->append(create_http_text_part("heslo", password));
    form->append(create_http_text_part("tpversion", QString::number(ApplicationInfoBase::GetVersionNumber())));
    form->append(create_http_text_part(
        "store", ApplicationInfoBase::DistributionToString(ApplicationInfoBase::GetDistribution())));
    form->append(create_http_text_part("platform",
                                       ApplicationInfoBase::PlatformToString(ApplicationInfoBase::GetPlatform())));
    int const check = ++mCheck;
    auto const onReply = [=](QByteArray const& body) {
        if (check != mCheck)
            return;
        EndCheck();
        QString const text = service_reply_text(body);
        if (text == "true" || text == "msgNewUser") {
            GalleryAccount::Store(author, email, website, password);
            if (text == "msgNewUser")
                show_info(tr("Your account has been successfully created."));
            accept();
            return;
        }
        show_service_message(OnlineService::Gallery, text);
    };
    auto const onFailure = [=](int error, int status) {
        if (check != mCheck)
            return;
        EndCheck();
        show_error(service_failure_text(OnlineService::Gallery, error, status));
    };
    mpRemote->SetBodyCap(kServiceReplyCap);
    mChecking = true;
    mpButtonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    if (!mpRemote->Post(address, form, onReply, onFailure))
        EndCheck();
}
