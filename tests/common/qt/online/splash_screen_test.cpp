#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include "common/core/paths.h"
#include "common/qt/online/splash_screen.h"
#include "network/crypto.h"
#include "network/service_config.h"
#include "online_fixture.h"
#include "settings/settings.h"

namespace {

QByteArray picture_bytes(int w, int h, char const* format = "PNG")
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void store_splash(QString const& path, QString const& spots, QString const& targets, QString const& timeout = "3",
                  QString const& version = "7")
{
    Settings settings;
    settings.BeginGroup("splash");
    settings.setValue("version", version);
    settings.setValue("path", path);
    settings.setValue("timeout", timeout);
    settings.setValue("spots", spots);
    settings.setValue("targets", targets);
    settings.endGroup();
}

QVariant stored_splash(QString const& key)
{
    Settings settings;
    settings.BeginGroup("splash");
    QVariant const value = settings.value(key);
    settings.endGroup();
    return value;
}

void press(QWidget& widget, QPoint const& point)
{
    QMouseEvent event(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

using SplashScreenTest = OnlineFixture;

TEST_F(SplashScreenTest, APressOpensTheFirstSpotsWebTargetAndElsewhereCloses)
{
    QString const picture = get_data_location() + "/Data/Splash/splash_test.png";
    write_file(picture, picture_bytes(300, 200));
    // The third and fourth spots' targets are no web addresses, the fifth
    // has none.
    store_splash(picture, "[0, 0, 99, 49]|[100, 0, 199, 49]|[0, 100, 49, 149]|[0, 150, 49, 199]|[50, 150, 99, 199]",
                 "https://example.org/A|https://example.org/B|file:///etc/passwd|../x");
    struct Row
    {
        QPoint point;
        QString opened; // empty: nothing
        bool closes;
    };
    Row const rows[] = {
        {{150, 10}, "https://example.org/B", false},
        {{199, 49}, "https://example.org/B", false}, // the edge pixel belongs to the spot
        {{0, 0}, "https://example.org/A", false},
        {{10, 120}, "", false}, // a target that is a local file opens nothing
        {{10, 160}, "", false}, // nor one that is a relative path
        {{60, 160}, "", false}, // nor does a spot without target
        {{150, 60}, "", true},
        {{200, 49}, "", true},
        {{310, 10}, "", true}, // outside the picture
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(QString("%1,%2").arg(row.point.x()).arg(row.point.y()).toStdString());
        SplashScreen splash;
        ASSERT_EQ(splash.size(), QSize(300, 200));
        ASSERT_EQ(splash.GetSpots().size(), 5u);
        splash.show();
        QSignalSpy closed(&splash, &SplashScreen::OnClose);
        urls.opened.clear();
        press(splash, row.point);
        EXPECT_EQ(urls.opened.isEmpty() ? QString() : urls.opened.front().toString(), row.opened);
        EXPECT_EQ(closed.count() > 0, row.closes);
        EXPECT_EQ(splash.isVisible(), !row.closes);
    }
}

TEST_F(SplashScreenTest, TheCloseTimerTakesTheTimeOutBoundedToTenSeconds)
{
    struct Row
    {
        char const* stored;
        int ms;
    };
    Row const rows[] = {{"2.5", 2500}, {"0.0004", 0}, {"abc", 1000}, {"", 1000}, {"1e30", 10000}, {"-3", 0}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.stored);
        store_splash("", "", "", row.stored);
        SplashScreen splash;
        splash.StartCloseTimer();
        EXPECT_EQ(splash.GetCloseTimer().interval(), row.ms);
        EXPECT_TRUE(splash.GetCloseTimer().isActive());
    }
    EXPECT_EQ(SplashDefinition::TimeoutMs(2.5f), 2500);
    EXPECT_EQ(SplashDefinition::TimeoutMs(std::numeric_limits<float>::infinity()), 10000);

    store_splash("", "", "", "0.0004");
    SplashScreen splash;
    splash.show();
    QSignalSpy closed(&splash, &SplashScreen::OnClose);
    splash.StartCloseTimer();
    ASSERT_TRUE(process_events_until([&] { return closed.count() == 1; }));
    EXPECT_FALSE(splash.isVisible());
}

TEST_F(SplashScreenTest, TheWindowIsToldOfTheCloseOnceWhateverClosesItFirst)
{
    struct Row
    {
        char const* name;
        bool clickFirst;
    };
    for (Row const row : {Row{"a click, then the timer's end", true}, Row{"the timer's end, then a close request", false}}) {
        SCOPED_TRACE(row.name);
        store_splash("", "", "", "0.05");
        SplashScreen splash;
        splash.show();
        QSignalSpy closed(&splash, &SplashScreen::OnClose);
        splash.StartCloseTimer();
        if (row.clickFirst) {
            press(splash, QPoint(5, 5));
            EXPECT_EQ(closed.count(), 1);
            ASSERT_TRUE(process_events_until([&] { return !splash.GetCloseTimer().isActive(); }));
        } else {
            ASSERT_TRUE(process_events_until([&] { return closed.count() > 0; }));
            splash.close();
        }
        EXPECT_FALSE(splash.isVisible());
        EXPECT_EQ(closed.count(), 1);
    }
}

TEST_F(SplashScreenTest, ANewDefinitionIsCachedAndTheSameVersionFetchesNothing)
{
    QByteArray const picture = picture_bytes(320, 180);
    server.Set(Service("/splash.php"), {200, QString("version = '7'\ntimeout=2.5\nurl = %1/pics/s.png\n"
                                                     "spot[] = [0, 0, 99, 49]\nspot_target[] = https://example.org/B\n")
                                                 .arg(server.Base())
                                                 .toUtf8()});
    server.Set("/pics/s.png", {200, picture});
    {
        SplashScreen splash;
        EXPECT_EQ(splash.GetPicturePath(), ":/images/vellora_logo.png");
        ASSERT_TRUE(process_events_until([&] { return stored_splash("path").isValid(); }));
        EXPECT_FLOAT_EQ(splash.GetTimeout(), 2.5f);
    }
    EXPECT_EQ(stored_splash("version").toString(), "7");
    EXPECT_EQ(stored_splash("timeout").toString(), "2.5");
    EXPECT_EQ(stored_splash("spots").toString(), "[0, 0, 99, 49]");
    EXPECT_EQ(stored_splash("targets").toString(), "https://example.org/B");
    QString const path = stored_splash("path").toString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(SplashScreen::CacheFolder()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("splash_")) << path.toStdString();
    EXPECT_EQ(read_file(path), picture);

    // What was sent: the version and the enciphered information.
    QList<LoopbackHttpServer::Part> const parts =
        LoopbackHttpServer::Parts(server.RequestHeads().front(), server.RequestBodies().front());
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].name, "version");
    EXPECT_EQ(parts[0].value, QByteArray::number(ApplicationInfoBase::GetVersionNumber()));
    EXPECT_EQ(parts[1].name, "data");
    QByteArray const plain = Crypto::aes_cfb_decrypt(QByteArray::fromHex(kKeyHex), QByteArray::fromHex(kIvHex),
                                                     QByteArray::fromBase64(parts[1].value));
    EXPECT_EQ(plain, QString("version_number=%1\nplatform=%2\ndistribution=%3\n")
                         .arg(ApplicationInfoBase::GetVersionNumber())
                         .arg(ApplicationInfoBase::GetPlatform())
                         .arg(ApplicationInfoBase::GetDistribution())
                         .toUtf8());

    // The next start shows it, and the same version asks for no picture.
    SplashScreen next;
    EXPECT_EQ(next.GetPicturePath(), path);
    EXPECT_EQ(next.size(), QSize(320, 180));
    ASSERT_TRUE(process_events_until([&] { return RequestsTo(Service("/splash.php")) == 2; }));
    process_events_until([] { return false; }, 300);
    EXPECT_EQ(RequestsTo("/pics/s.png"), 1);
}

TEST_F(SplashScreenTest, BadRepliesAndPicturesCacheNothingAndKeepTheStoredCopy)
{
    QString const kept = get_data_location() + "/Data/Splash/splash_kept.png";
    QByteArray const keptBytes = picture_bytes(40, 30);
    QString const base = server.Base();
    QString const otherHost = base;
    struct Row
    {
        char const* what;
        QByteArray reply;
        QString path;
        LoopbackHttpServer::Response picture;
    };
    QByteArray const good = picture_bytes(50, 50);
    QString const definition = "version = 8\nurl = %1\n";
    Row const rows[] = {
        {"a reply over 64 KiB", QByteArray(70 * 1024, '\n') + definition.arg(base + "/p.png").toUtf8(), "/p.png",
         {200, good}},
        {"a picture over 16 MiB", definition.arg(base + "/big.png").toUtf8(), "/big.png",
         {200, QByteArray(20 * 1024 * 1024, 'x')}},
        {"bytes that are no picture", definition.arg(base + "/text.png").toUtf8(), "/text.png",
         {200, "<html>not a picture</html>"}},
        {"a local file", definition.arg("file://" + kept).toUtf8(), "", {}},
        {"another host", definition.arg(QString(otherHost).replace("127.0.0.1", "localhost") + "/p.png").toUtf8(),
         "/p.png", {200, good}},
        {"a picture too large to show", definition.arg(base + "/wide.png").toUtf8(), "/wide.png",
         {200, picture_bytes(5000, 10)}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        write_file(kept, keptBytes);
        store_splash(kept, "", "", "3", "7");
        server.Set(Service("/splash.php"), {200, row.reply});
        if (!row.path.isEmpty())
            server.Set(row.path, row.picture);
        int const before = server.Requests().size();
        {
            SplashScreen splash;
            ASSERT_TRUE(process_events_until([&] { return server.Requests().size() > before; }));
            process_events_until([] { return false; }, 400);
        }
        EXPECT_EQ(stored_splash("path").toString(), kept);
        EXPECT_EQ(stored_splash("version").toString(), "7");
        EXPECT_EQ(read_file(kept), keptBytes);
        QStringList cached;
        for (QDirIterator it(get_data_location(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            cached << it.next();
        EXPECT_EQ(cached, QStringList{kept});
    }
}

TEST_F(SplashScreenTest, AnUnreadableCachedPictureShowsTheLogoAndIsFetchedAgain)
{
    QString const broken = get_data_location() + "/Data/Splash/splash_broken.png";
    write_file(broken, "not a picture");
    store_splash(broken, "[0, 0, 10, 10]", "https://example.org/A", "3", "7");
    QByteArray const picture = picture_bytes(60, 40);
    server.Set(Service("/splash.php"), {200, QString("version = 7\nurl = %1/again.png\n").arg(server.Base()).toUtf8()});
    server.Set("/again.png", {200, picture});
    SplashScreen splash;
    EXPECT_EQ(splash.GetPicturePath(), ":/images/vellora_logo.png");
    EXPECT_TRUE(splash.GetSpots().empty());
    EXPECT_FALSE(splash.size().isEmpty());
    // The same version as before, but the cache is gone from the settings.
    ASSERT_TRUE(process_events_until([&] { return stored_splash("version").toString() == "7"; }));
    EXPECT_EQ(read_file(stored_splash("path").toString()), picture);
}

} // namespace
