#pragma once

#include <QDate>
#include <QSize>
#include <QString>

#include "parameters/singleton.h"

// Who the program is: names, version, platform and distribution, build date and
// the addresses of the maker's web services. The values every product of the
// maker computes the same way live here; the product's own values come from the
// virtual operations that detail::ApplicationInfo supplies.
class ApplicationInfoBase
{
public:
    static QString GetProductId();
    static QString GetProductName();

    static int GetVersionMajor();
    static int GetVersionMinor();
    static int GetVersionPatch();
    // "1.5.2"
    static QString GetVersionString();
    // major * 100 + minor * 10 + patch; not unique once minor or patch pass 9.
    static int GetVersionNumber();

    // 0 Windows, 1 macOS, 2 Linux: the platform the program was built for.
    static int GetPlatform();
    static QString PlatformToString(int platform);
    static int GetDistribution();
    static QString DistributionToString(int distribution);

    static QString GetManualFileName();
    static QDate GetBuildDate();
    // A compile-date text such as "Oct 27 2016" or "Oct  7 2016"; an invalid date
    // when the text does not read as one.
    static QDate ParseBuildDate(QString const& compileDate);

    // The maker's web site, without a trailing slash: the environment variable
    // VELLORA_WEB_URL, else the setting "general/web_url". There is no built-in
    // address; an empty result means no web base is configured and every service
    // address below is empty too, which keeps the online features off.
    static QString GetWebUrl();

    QString GetAppInterfaceUrl() const;
    QString GetSplashUrl() const;
    QString GetUpdateCheckUrl() const;
    QString GetFeedbackUrl() const;
    QString GetGalleryDefaultDataUrl() const;
    QString GetLanguagesUrl() const;
    QString GetLanguagesListUrl() const;

    virtual QString GetProductPageUrl() const = 0;
    virtual QString GetLogoResource() const = 0;
    virtual QSize GetDefaultCanvasSize() const = 0;
    virtual QSize GetFallbackCanvasSize() const = 0;
    virtual QString GetStoreId() const = 0;
    virtual int GetMaxSafeBoundary() const;

protected:
    ApplicationInfoBase() = default;
    // The one instance is a static object, never deleted through a base pointer.
    ~ApplicationInfoBase() = default;
};

namespace detail {

class ApplicationInfo final : public ApplicationInfoBase
{
public:
    ~ApplicationInfo();

    QString GetProductPageUrl() const override;
    QString GetLogoResource() const override;
    QSize GetDefaultCanvasSize() const override;
    QSize GetFallbackCanvasSize() const override;
    QString GetStoreId() const override;
    int GetMaxSafeBoundary() const override;

private:
    friend struct Singleton<ApplicationInfo>;
    ApplicationInfo() = default;
};

} // namespace detail

// Names the organisation and the application and sets the version, so that every
// Settings made afterwards opens the same store and the data folder is the
// program's own. Start-up calls it before anything else.
void apply_application_identity();
