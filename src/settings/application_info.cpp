#include "settings/application_info.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUrl>

#include "settings/settings.h"

namespace {

// The one list the version is kept in: major, minor, patch.
constexpr int kVersion[3] = {1, 5, 2};

// A web base as configured, made into "scheme://host[/path]" without a trailing
// slash; empty unless it is an absolute http(s) address to which the service
// paths can be appended.
QString web_base_from(QString text)
{
    text = text.trimmed();
    while (text.endsWith('/'))
        text.chop(1);
    if (text.isEmpty())
        return QString();
    QUrl const url(text, QUrl::StrictMode);
    bool const usable = url.isValid() && (url.scheme() == "https" || url.scheme() == "http") &&
                        !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment();
    return usable ? text : QString();
}

// A service address, or nothing when there is no web base to build it on.
QString below(QString const& base, char const* path)
{
    return base.isEmpty() ? QString() : base + path;
}

} // namespace

QString ApplicationInfoBase::GetProductId() { return QStringLiteral("vellora"); }
QString ApplicationInfoBase::GetProductName() { return QStringLiteral("Vellora"); }

int ApplicationInfoBase::GetVersionMajor() { return kVersion[0]; }
int ApplicationInfoBase::GetVersionMinor() { return kVersion[1]; }
int ApplicationInfoBase::GetVersionPatch() { return kVersion[2]; }

QString ApplicationInfoBase::GetVersionString()
{
    return QString("%1.%2.%3").arg(kVersion[0]).arg(kVersion[1]).arg(kVersion[2]);
}

int ApplicationInfoBase::GetVersionNumber() { return kVersion[0] * 100 + kVersion[1] * 10 + kVersion[2]; }

int ApplicationInfoBase::GetPlatform()
{
#if defined(Q_OS_WIN)
    return 0;
#elif defined(Q_OS_MACOS)
    return 1;
#elif defined(Q_OS_LINUX)
    return 2;
#else
    return -1;
#endif
}

QString ApplicationInfoBase::PlatformToString(int platform)
{
    switch (platform) {
    case 0: return QStringLiteral("win");
    case 1: return QStringLiteral("mac");
    case 2: return QStringLiteral("lin");
    default: return QString();
    }
}

int ApplicationInfoBase::GetDistribution() { return 0; }

QString ApplicationInfoBase::DistributionToString(int distribution)
{
    return distribution == 1 ? QStringLiteral("macappstore") : QString();
}

QString ApplicationInfoBase::GetManualFileName() { return QStringLiteral("Vellora_Manual_v.1.5.2.pdf"); }

QDate ApplicationInfoBase::GetBuildDate() { return ParseBuildDate(QStringLiteral(__DATE__)); }

QDate ApplicationInfoBase::ParseBuildDate(QString const& compileDate)
{
    // The compiler pads a one-digit day with a blank: "Oct  7 2016".
    QString text = compileDate;
    if (text.size() > 4 && text[4] == ' ')
        text[4] = '0';
    // Month abbreviations are English whatever the user's locale.
    return QLocale(QLocale::English, QLocale::UnitedStates).toDate(text, "MMM dd yyyy");
}

QString ApplicationInfoBase::GetWebUrl()
{
    QString const fromEnvironment = qEnvironmentVariable("VELLORA_WEB_URL");
    if (!fromEnvironment.trimmed().isEmpty())
        return web_base_from(fromEnvironment);
    Settings settings;
    settings.BeginGroup("general");
    QString const fromSettings = settings.GetValue("web_url", QString()).toString();
    settings.endGroup();
    return web_base_from(fromSettings);
}

QString ApplicationInfoBase::GetAppInterfaceUrl() const { return below(GetProductPageUrl(), "/app_interface"); }
QString ApplicationInfoBase::GetSplashUrl() const { return below(GetAppInterfaceUrl(), "/splash.php"); }
QString ApplicationInfoBase::GetUpdateCheckUrl() const { return below(GetAppInterfaceUrl(), "/update_check.php"); }
QString ApplicationInfoBase::GetFeedbackUrl() const { return below(GetAppInterfaceUrl(), "/feedback.php"); }

QString ApplicationInfoBase::GetGalleryDefaultDataUrl() const
{
    return below(GetAppInterfaceUrl(), "/DAVadazuvIdazuvo.dat");
}

QString ApplicationInfoBase::GetLanguagesUrl() const { return below(GetProductPageUrl(), "/languages"); }
QString ApplicationInfoBase::GetLanguagesListUrl() const { return below(GetLanguagesUrl(), "/languages.php"); }

int ApplicationInfoBase::GetMaxSafeBoundary() const { return 0; }

namespace detail {

ApplicationInfo::~ApplicationInfo() = default;

QString ApplicationInfo::GetProductPageUrl() const { return below(GetWebUrl(), "/products/vellora"); }
QString ApplicationInfo::GetLogoResource() const { return QStringLiteral(":/images/vellora_logo.png"); }
QSize ApplicationInfo::GetDefaultCanvasSize() const { return QSize(1280, 900); }
QSize ApplicationInfo::GetFallbackCanvasSize() const { return QSize(800, 500); }
QString ApplicationInfo::GetStoreId() const { return QString(); }
int ApplicationInfo::GetMaxSafeBoundary() const { return 0; }

} // namespace detail

void apply_application_identity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Dunmere"));
    // Only names the native store on platforms that key it by domain; it is no
    // web address of the maker, which is configuration (GetWebUrl).
    QCoreApplication::setOrganizationDomain(QStringLiteral("dunmere.invalid"));
    QCoreApplication::setApplicationName(ApplicationInfoBase::GetProductName());
    QCoreApplication::setApplicationVersion(ApplicationInfoBase::GetVersionString());
}
