#include "common/qt/online/dialog_update_checker.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHttpMultiPart>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "common/core/messages.h"
#include "common/qt/toolkit/message_box.h"
#include "network/http_text_part.h"
#include "network/parser_simple.h"
#include "network/safe_rich_text.h"
#include "network/service_address.h"
#include "network/service_config.h"
#include "settings/application_info.h"
#include "settings/language.h"
#include "settings/settings.h"

namespace {

constexpr int kReplyCap = 64 * 1024;

detail::ApplicationInfo const& info()
{
    return Singleton<detail::ApplicationInfo>::GetInstance();
}

int stored_int(Settings& settings, QString const& key)
{
    bool ok = false;
    int const value = settings.GetValue(key, QString()).toString().toInt(&ok);
    return ok ? value : 0;
}

bool stored_bool(Settings& settings, QString const& key, char const* fallback)
{
    return settings.GetValue(key, fallback).toString() == "1";
}

// The announcement page is a path below the application interface: never
// an address of its own, nor one that climbs out of it.
bool is_page_path(QString const& path)
{
    return !path.isEmpty() && !path.contains("://") && !path.contains("..") && !path.contains('\\')
           && !path.startsWith('/');
}

} // namespace

QString DialogUpdateCheckerMode::ToStringId(Enum)
{
    return QStringLiteral("update");
}

struct DialogUpdateChecker::Announcement
{
    DialogUpdateCheckerMode::Enum mode = DialogUpdateCheckerMode::Update;
    int version = 0;
    int dataVersion = 0;
    QString urlOk;
    QString buttonOk;
    QString buttonCancel;
    QString menuItem;
    bool showPopup = true;
    bool addToMenu = true;
};

DialogUpdateChecker::DialogUpdateChecker(QWidget* parent) : QDialog(parent)
{
    qRegisterMetaType<DialogUpdateCheckerMode::Enum>();
    if (objectName().isEmpty())
        setObjectName("DialogUpdateChecker");
    resize(400, 113);
    mpLayout = new QVBoxLayout(this);
    mpLayout->setObjectName("verticalLayout");
    mpLabel = new QLabel(this);
    mpLabel->setObjectName("label");
    // The page comes from a server: rich text, filtered when it is filled
    // in, and its links open nothing by themselves.
    mpLabel->setTextFormat(Qt::RichText);
    mpLabel->setOpenExternalLinks(false);
    mpLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    mpLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mpLabel->setWordWrap(true);
    mpLayout->addWidget(mpLabel);
    mpButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mpButtonBox->setObjectName("buttonBox");
    mpLayout->addWidget(mpButtonBox);
    setWindowTitle(tr("New Update Available"));
    connect(mpButtonBox, &QDialogButtonBox::clicked, this, &DialogUpdateChecker::on_buttonBox_clicked);
    connect(this, &QDialog::rejected, this, &DialogUpdateChecker::OnRejected);
}

DialogUpdateChecker::~DialogUpdateChecker() = default;

void DialogUpdateChecker::Check()
{
    {
        Settings settings;
        settings.BeginGroup(DialogUpdateCheckerMode::ToStringId(DialogUpdateCheckerMode::Update));
        int const stored = stored_int(settings, "version");
        settings.endGroup();
        if (stored != 0 && stored > ApplicationInfoBase::GetVersionNumber())
            emit GotUpdate(DialogUpdateCheckerMode::Update);
    }
    if (!ServiceConfig::HasCipher())
        return;
    using ServiceConfig::Line;
    QString const text = ServiceConfig::InfoText(
        {{Line::VersionNumber, QString::number(ApplicationInfoBase::GetVersionNumber())},
         {Line::Platform, ApplicationInfoBase::PlatformToString(ApplicationInfoBase::GetPlatform())},
         {Line::Distribution, ApplicationInfoBase::DistributionToString(ApplicationInfoBase::GetDistribution())},
         {Line::Language, Language::GetInstance().GetCurrentLanguage().code}});
    auto* const form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(create_http_text_part("version", QString::number(ApplicationInfoBase::GetVersionNumber())));
    form->append(create_http_text_part("data", ServiceConfig::EncipherToBase64(text)));
    mRemote.SetBodyCap(kReplyCap);
    mRemote.Post(info().GetUpdateCheckUrl(), form, [this](QByteArray const& body) { OnCheckReply(body); },
                 [](int, int) {});
}

void DialogUpdateChecker::OnCheckReply(QByteArray const& body)
{
    QString const text = service_reply_text(body);
    if (text.isEmpty())
        return;
    ParserSimple const parser(text);
    Announcement a;
    a.version = parser.GetInt("version", 0);
    a.dataVersion = parser.GetInt("data_version", 0);
    QString const html = parser.GetString("html", QString());
    a.urlOk = parser.GetString("url_ok", info().GetProductPageUrl());
    a.buttonOk = parser.GetString("button_ok", tr("Download"));
    a.buttonCancel = parser.GetString("button_cancel", tr("Not now"));
    a.menuItem = parser.GetString("menu_item", tr("Update"));
    a.showPopup = parser.GetBool("show_popup", true);
    a.addToMenu = parser.GetBool("add_to_menu", true);
    if (!is_page_path(html))
        return;
    mRemote.Get(info().GetAppInterfaceUrl() + "/" + html,
                [this, a](QByteArray const& page) { Store(a, page); }, [](int, int) {});
}

void DialogUpdateChecker::Store(Announcement const& a, QByteArray const& page)
{
    if (a.version <= ApplicationInfoBase::GetVersionNumber())
        return;
    Settings settings;
    settings.BeginGroup(DialogUpdateCheckerMode::ToStringId(a.mode));
    bool const isNew = stored_int(settings, "version") < a.version
                       || stored_int(settings, "data_version") < a.dataVersion
                       || (a.showPopup && !stored_bool(settings, "show_popup", "1"));
    if (isNew)
        settings.setValue("seen", "0");
    settings.setValue("version", QString::number(a.version));
    settings.setValue("data_version", QString::number(a.dataVersion));
    settings.setValue("html", service_reply_text(page));
    settings.setValue("url_ok", a.urlOk);
    settings.setValue("button_ok", a.buttonOk);
    settings.setValue("button_cancel", a.buttonCancel);
    settings.setValue("menu_item", a.menuItem);
    settings.setValue("show_popup", a.showPopup ? "1" : "0");
    settings.setValue("add_to_menu", a.addToMenu ? "1" : "0");
    settings.endGroup();
    emit GotUpdate(a.mode);
}

bool DialogUpdateChecker::IsPopupDue(DialogUpdateCheckerMode::Enum mode) const
{
    Settings settings;
    settings.BeginGroup(DialogUpdateCheckerMode::ToStringId(mode));
    bool const due = stored_bool(settings, "show_popup", "1") && !stored_bool(settings, "seen", "0");
    settings.endGroup();
    return due;
}

QString DialogUpdateChecker::GetMenuItem(DialogUpdateCheckerMode::Enum mode) const
{
    Settings settings;
    settings.BeginGroup(DialogUpdateCheckerMode::ToStringId(mode));
    QString const item =
        stored_bool(settings, "add_to_menu", "1") ? settings.GetValue("menu_item", QString()).toString() : QString();
    settings.endGroup();
    return item;
}

void DialogUpdateChecker::FillFromSettings(DialogUpdateCheckerMode::Enum mode)
{
    mMode = mode;
    Settings settings;
    settings.BeginGroup(DialogUpdateCheckerMode::ToStringId(mode));
    // Stored as the server sent it (or as anyone edited the settings): only
    // text formatting reaches the label, never a table to nest without end
    // or a picture to load from this computer.
    mpLabel->setText(SafeRichText::Filter(settings.GetValue("html", QString()).toString()));
    mpButtonBox->button(QDialogButtonBox::Ok)->setText(settings.GetValue("button_ok", QString()).toString());
    mpButtonBox->button(QDialogButtonBox::Cancel)->setText(settings.GetValue("button_cancel", QString()).toString());
    setWindowTitle(settings.GetValue("menu_item", QString()).toString().remove(QRegularExpression("\\.\\.\\.$")));
    QString urlOk = settings.GetValue("url_ok", QString()).toString();
    settings.endGroup();
    // The download page only on the maker's own host: a reply could name any
    // address, and the information goes with it.
    if (!is_service_address(QUrl(urlOk, QUrl::TolerantMode), ApplicationInfoBase::GetWebUrl()))
        urlOk = info().GetProductPageUrl();

    using ServiceConfig::Line;
    QString const text = ServiceConfig::InfoText(
        {{Line::VersionNumber, QString::number(ApplicationInfoBase::GetVersionNumber())},
         {Line::VersionText, ApplicationInfoBase::GetVersionString()},
         {Line::HomeFolder, ServiceConfig::HomeFolderValue()},
         {Line::Platform, ApplicationInfoBase::PlatformToString(ApplicationInfoBase::GetPlatform())},
         {Line::Distribution, ApplicationInfoBase::DistributionToString(ApplicationInfoBase::GetDistribution())}});
    mUrl = urlOk + "?data=" + ServiceConfig::PercentEncode(ServiceConfig::EncipherToBase64(text));
}

void DialogUpdateChecker::Exec(DialogUpdateCheckerMode::Enum mode)
{
    if (isVisible())
        return;
    {
        Settings settings;
        settings.BeginGroup(DialogUpdateCheckerMode::ToStringId(mode));
        settings.setValue("seen", "1");
        settings.endGroup();
    }
    FillFromSettings(mode);
    QWidget const* const parent = dialog_parent();
    if (parent)
        move((parent->width() - 1) / 2 - (width() - 1) / 2, (parent->height() - 1) / 2 - (height() - 1) / 2);
    exec();
}

void DialogUpdateChecker::OpenUrl(DialogUpdateCheckerMode::Enum mode)
{
    FillFromSettings(mode);
    QDesktopServices::openUrl(QUrl(mUrl, QUrl::TolerantMode));
}

void DialogUpdateChecker::on_buttonBox_clicked(QAbstractButton* button)
{
    if (button == mpButtonBox->button(QDialogButtonBox::Ok)) {
        QDesktopServices::openUrl(QUrl(mUrl, QUrl::TolerantMode));
        accept();
    } else if (button == mpButtonBox->button(QDialogButtonBox::Cancel)) {
        reject();
    }
}

void DialogUpdateChecker::OnRejected()
{
    show_info(tr("You can %1 later from the main menu:\nHelp -> %2.")
                  .arg(DialogUpdateCheckerMode::ToStringId(mMode), GetMenuItem(mMode)));
}
