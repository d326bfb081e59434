#include <gtest/gtest.h>

#include <QVariant>

#include "scoped_env.h"
#include "settings/application_info.h"
#include "temporary_store.h"

namespace {

detail::ApplicationInfo const& info() { return Singleton<detail::ApplicationInfo>::GetInstance(); }

TEST(ApplicationIdentity, NamesVersionAndProductValues)
{
    ApplicationInfoBase const& base = info();
    struct Row
    {
        char const* what;
        QVariant actual;
        QVariant expected;
    };
    Row const rows[] = {
        {"product id", ApplicationInfoBase::GetProductId(), "vellora"},
        {"product name", ApplicationInfoBase::GetProductName(), "Vellora"},
        {"major", ApplicationInfoBase::GetVersionMajor(), 1},
        {"minor", ApplicationInfoBase::GetVersionMinor(), 5},
        {"patch", ApplicationInfoBase::GetVersionPatch(), 2},
        {"version text", ApplicationInfoBase::GetVersionString(), "1.5.2"},
        {"version number", ApplicationInfoBase::GetVersionNumber(), 152},
        {"platform (Linux)", ApplicationInfoBase::GetPlatform(), 2},
        {"distribution", ApplicationInfoBase::GetDistribution(), 0},
        {"manual", ApplicationInfoBase::GetManualFileName(), "Vellora_Manual_v.1.5.2.pdf"},
        {"logo", base.GetLogoResource(), ":/images/vellora_logo.png"},
        {"default canvas", base.GetDefaultCanvasSize(), QSize(1280, 900)},
        {"fallback canvas", base.GetFallbackCanvasSize(), QSize(800, 500)},
        {"store id", base.GetStoreId(), QString()},
        {"largest safe boundary", base.GetMaxSafeBoundary(), 0},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.what;
}

TEST(ApplicationIdentity, PlatformAndDistributionNames)
{
    struct Row
    {
        int code;
        char const* platform;
        char const* distribution;
    };
    Row const rows[] = {{0, "win", ""}, {1, "mac", "macappstore"}, {2, "lin", ""}, {3, "", ""}, {-1, "", ""}};
    for (Row const& row : rows) {
        EXPECT_EQ(ApplicationInfoBase::PlatformToString(row.code), row.platform) << row.code;
        EXPECT_EQ(ApplicationInfoBase::DistributionToString(row.code), row.distribution) << row.code;
    }
    EXPECT_EQ(ApplicationInfoBase::PlatformToString(ApplicationInfoBase::GetPlatform()), "lin");
}

TEST(ApplicationIdentity, BuildDateReadsBothCompileDateForms)
{
    struct Row
    {
        char const* text;
        QDate expected; // invalid: not a date
    };
    Row const rows[] = {
        {"Oct 27 2016", QDate(2016, 10, 27)},
        {"Oct  7 2016", QDate(2016, 10, 7)},
        {"Jan  1 2021", QDate(2021, 1, 1)},
        {"Dec 31 1999", QDate(1999, 12, 31)},
        {"Okt 27 2016", QDate()},
        {"Oct", QDate()},
        {"", QDate()},
    };
    for (Row const& row : rows)
        EXPECT_EQ(ApplicationInfoBase::ParseBuildDate(row.text), row.expected) << row.text;

    QDate const built = ApplicationInfoBase::GetBuildDate();
    EXPECT_TRUE(built.isValid());
    EXPECT_LE(built, QDate::currentDate());
}

using ServiceAddresses = TemporaryStore;

TEST_F(ServiceAddresses, AreBuiltOnTheWebBase)
{
    ScopedEnv web("VELLORA_WEB_URL", "https://web.test");
    struct Row
    {
        char const* what;
        QString actual;
        char const* expected;
    };
    Row const rows[] = {
        {"web base", ApplicationInfoBase::GetWebUrl(), "https://web.test"},
        {"product page", info().GetProductPageUrl(), "https://web.test/products/vellora"},
        {"app interface", info().GetAppInterfaceUrl(), "https://web.test/products/vellora/app_interface"},
        {"splash", info().GetSplashUrl(), "https://web.test/products/vellora/app_interface/splash.php"},
        {"update check", info().GetUpdateCheckUrl(), "https://web.test/products/vellora/app_interface/update_check.php"},
        {"feedback", info().GetFeedbackUrl(), "https://web.test/products/vellora/app_interface/feedback.php"},
        {"gallery data", info().GetGalleryDefaultDataUrl(),
         "https://web.test/products/vellora/app_interface/DAVadazuvIdazuvo.dat"},
        {"languages", info().GetLanguagesUrl(), "https://web.test/products/vellora/languages"},
        {"language list", info().GetLanguagesListUrl(), "https://web.test/products/vellora/languages/languages.php"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.what;
}

TEST_F(ServiceAddresses, WebBaseIsAnAbsoluteWebAddressWithoutTrailingSlash)
{
    struct Row
    {
        char const* configured;
        char const* expected; // empty: refused, online features stay off
    };
    Row const rows[] = {
        {"https://web.test/", "https://web.test"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"  https://web.test/base//  ", "https://web.test/base"},
        {"web.test", ""},
        {"ftp://web.test", ""},
        {"file:///etc", ""},
        {"https://", ""},
        {"https://web.test/?page=1", ""},
        {"https://web.test/#top", ""},
        {"javascript:alert(1)", ""},
    };
    for (Row const& row : rows) {
        ScopedEnv web("VELLORA_WEB_URL", row.configured);
        EXPECT_EQ(ApplicationInfoBase::GetWebUrl(), row.expected) << row.configured;
    }
}

TEST_F(ServiceAddresses, WithNoWebBaseEveryAddressIsEmpty)
{
    ScopedEnv none("VELLORA_WEB_URL", QByteArray());
    EXPECT_EQ(ApplicationInfoBase::GetWebUrl(), "");
    for (QString const& address :
         {info().GetProductPageUrl(), info().GetAppInterfaceUrl(), info().GetSplashUrl(), info().GetUpdateCheckUrl(),
          info().GetFeedbackUrl(), info().GetGalleryDefaultDataUrl(), info().GetLanguagesUrl(),
          info().GetLanguagesListUrl()})
        EXPECT_EQ(address, "");
}

TEST_F(ServiceAddresses, WebBaseComesFromTheSettingUnlessTheEnvironmentNamesOne)
{
    ScopedEnv none("VELLORA_WEB_URL", QByteArray());
    {
        Settings settings;
        settings.BeginGroup("general");
        settings.setValue("web_url", "https://configured.test/");
        settings.endGroup();
    }
    EXPECT_EQ(ApplicationInfoBase::GetWebUrl(), "https://configured.test");
    EXPECT_EQ(info().GetUpdateCheckUrl(), "https://configured.test/products/vellora/app_interface/update_check.php");

    ScopedEnv web("VELLORA_WEB_URL", "http://127.0.0.1:9000");
    EXPECT_EQ(ApplicationInfoBase::GetWebUrl(), "http://127.0.0.1:9000");
}

} // namespace
