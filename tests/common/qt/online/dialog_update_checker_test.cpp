#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFormat>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

#include "common/qt/online/dialog_update_checker.h"
#include "message_capture.h"
#include "network/crypto.h"
#include "online_fixture.h"
#include "settings/settings.h"

namespace {

void store_update(std::map<QString, QString> const& values)
{
    Settings settings;
    settings.BeginGroup("update");
    settings.remove("");
    for (auto const& [key, value] : values)
        settings.setValue(key, value);
    settings.endGroup();
}

QString stored_update(QString const& key)
{
    Settings settings;
    settings.BeginGroup("update");
    QString const value = settings.value(key).toString();
    settings.endGroup();
    return value;
}

int const kRunning = ApplicationInfoBase::GetVersionNumber();

class UpdateCheckerTest : public OnlineFixture
{
protected:
    // Serves an announcement of the version and waits until the check has
    // ended: stored (GotUpdate) or, for one that is not newer, both replies
    // answered.
    void Serve(int version, int dataVersion, QString const& extra = QString())
    {
        server.Set(Service("/update_check.php"),
                   {200, QString("version = %1\ndata_version = %2\nhtml = news/page.html\n%3")
                             .arg(version)
                             .arg(dataVersion)
                             .arg(extra)
                             .toUtf8()});
        server.Set(Service("/news/page.html"), {200, "<b>New</b> release"});
    }

    // Runs a check and waits for the announcement to be stored, or, when
    // none should be, for both replies and a little longer.
    void RunCheck(DialogUpdateChecker& checker, bool stores = true)
    {
        int const before = RequestsTo(Service("/news/page.html"));
        // An announcement stored before is told at once, once more.
        int const told = stored_update("version").toInt() > kRunning ? 1 : 0;
        QSignalSpy got(&checker, &DialogUpdateChecker::GotUpdate);
        checker.Check();
        ASSERT_EQ(got.count(), told);
        if (stores) {
            ASSERT_TRUE(process_events_until([&] { return got.count() == told + 1; }));
            return;
        }
        ASSERT_TRUE(process_events_until([&] { return RequestsTo(Service("/news/page.html")) > before; }));
        process_events_until([] { return false; }, 300);
        EXPECT_EQ(got.count(), told);
    }
};

TEST_F(UpdateCheckerTest, AStoredNewerVersionIsToldBeforeAnyReply)
{
    struct Row
    {
        int stored;
        bool told;
    };
    Row const rows[] = {{kRunning + 1, true}, {kRunning, false}, {kRunning - 1, false}, {0, false}};
    for (Row const& row : rows) {
        store_update({{"version", QString::number(row.stored)}});
        DialogUpdateChecker checker(nullptr);
        QSignalSpy got(&checker, &DialogUpdateChecker::GotUpdate);
        server.Set(Service("/update_check.php"), {200, "", true});
        checker.Check();
        EXPECT_EQ(got.count(), row.told ? 1 : 0) << row.stored;
    }
}

TEST_F(UpdateCheckerTest, OnlyANewerReleaseIsStoredAndItsSeenMarkFollowsWhatChanged)
{
    DialogUpdateChecker checker(nullptr);
    // The same version as the running one stores nothing.
    Serve(kRunning, 9);
    RunCheck(checker, false);
    EXPECT_TRUE(stored_update("version").isEmpty());

    Serve(kRunning + 1, 1, "button_ok = Get it\n");
    RunCheck(checker);
    EXPECT_EQ(stored_update("version"), QString::number(kRunning + 1));
    EXPECT_EQ(stored_update("html"), "<b>New</b> release");
    EXPECT_EQ(stored_update("url_ok"), server.Base() + "/products/vellora");
    EXPECT_EQ(stored_update("button_ok"), "Get it");
    EXPECT_EQ(stored_update("button_cancel"), "Not now");
    EXPECT_EQ(stored_update("menu_item"), "Update");
    EXPECT_EQ(stored_update("seen"), "0");
    EXPECT_TRUE(checker.IsPopupDue(DialogUpdateCheckerMode::Update));
    EXPECT_EQ(checker.GetMenuItem(DialogUpdateCheckerMode::Update), "Update");

    struct Row
    {
        int version;
        int dataVersion;
        QString extra;
        QString seen;
    };
    Row const rows[] = {
        {kRunning + 1, 1, "", "1"},                   // nothing new: seen stays
        {kRunning + 1, 2, "", "0"},                   // a new revision
        {kRunning + 2, 0, "", "0"},                   // a newer release
        {kRunning + 2, 0, "show_popup = 0\n", "1"},   // switched off: not new
        {kRunning + 2, 0, "show_popup = 1\n", "0"},   // switched on again
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.dataVersion);
        Settings().setValue("update/seen", "1");
        Serve(row.version, row.dataVersion, row.extra);
        RunCheck(checker);
        EXPECT_EQ(stored_update("seen"), row.seen);
    }
}

TEST_F(UpdateCheckerTest, TheReleaseVersionIsNotTakenFromTheDataVersionLine)
{
    // Read unanchored, "version" would find data_version's number first.
    server.Set(Service("/update_check.php"),
               {200, QString("data_version = %1\nversion = %2\nhtml = p.html\n").arg(kRunning + 5).arg(kRunning).toUtf8()});
    server.Set(Service("/p.html"), {200, "page"});
    DialogUpdateChecker checker(nullptr);
    QSignalSpy got(&checker, &DialogUpdateChecker::GotUpdate);
    checker.Check();
    ASSERT_TRUE(process_events_until([&] { return RequestsTo(Service("/p.html")) == 1; }));
    process_events_until([] { return false; }, 300);
    EXPECT_EQ(got.count(), 0);
    EXPECT_TRUE(stored_update("version").isEmpty());
}

TEST_F(UpdateCheckerTest, PagesAndDownloadAddressesComeOnlyFromTheServicesHost)
{
    // An announcement page outside the application interface is not fetched.
    for (QString const html : {"../../etc/passwd", "https://evil.example/p.html", "/abs.html", "a\\b.html"}) {
        SCOPED_TRACE(html.toStdString());
        server.Set(Service("/update_check.php"),
                   {200, QString("version = %1\nhtml = %2\n").arg(kRunning + 1).arg(html).toUtf8()});
        DialogUpdateChecker checker(nullptr);
        int const before = server.Requests().size();
        checker.Check();
        ASSERT_TRUE(process_events_until([&] { return server.Requests().size() == before + 1; }));
        process_events_until([] { return false; }, 200);
        EXPECT_EQ(server.Requests().size(), before + 1);
        EXPECT_TRUE(stored_update("version").isEmpty());
    }
    // A download address elsewhere gives way to the product page.
    struct Row
    {
        QString urlOk;
        QString opened;
    };
    QString const page = server.Base() + "/products/vellora";
    Row const rows[] = {
        {server.Base() + "/download?a=1", server.Base() + "/download?a=1"},
        {"file:///etc/passwd", page},
        {"https://elsewhere.example/download", page},
        {"myapp://run", page},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.urlOk.toStdString());
        store_update({{"version", QString::number(kRunning + 1)}, {"url_ok", row.urlOk}});
        DialogUpdateChecker checker(nullptr);
        urls.opened.clear();
        checker.OpenUrlUpdate();
        ASSERT_EQ(urls.opened.size(), 1);
        QString const opened = urls.opened.front().toString(QUrl::FullyEncoded);
        EXPECT_TRUE(opened.startsWith(row.opened + "?data=")) << opened.toStdString();
    }
}

TEST_F(UpdateCheckerTest, OkOpensTheDownloadAddressWithTheEncipheredInformation)
{
    store_update({{"version", QString::number(kRunning + 1)},
                  {"url_ok", server.Base() + "/get"},
                  {"html", "<i>news</i> <a href='file:///x'>link</a>"},
                  {"button_ok", "Fetch"},
                  {"button_cancel", "Later"},
                  {"menu_item", "Update... now..."}});
    DialogUpdateChecker checker(nullptr);
    MessageCapture messages;
    QTimer::singleShot(0, &checker, [&] {
        EXPECT_TRUE(checker.isVisible());
        checker.Exec(DialogUpdateCheckerMode::Update); // nothing while shown
        checker.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    });
    checker.ExecUpdate();
    EXPECT_EQ(stored_update("seen"), "1");
    EXPECT_EQ(checker.windowTitle(), "Update... now");
    EXPECT_EQ(checker.GetButtonBox()->button(QDialogButtonBox::Ok)->text(), "Fetch");
    EXPECT_EQ(checker.GetLabel()->textFormat(), Qt::RichText);
    EXPECT_FALSE(checker.GetLabel()->openExternalLinks());
    EXPECT_TRUE(messages.Messages().empty()); // accepting is no rejection
    ASSERT_EQ(urls.opened.size(), 1);
    QUrl const opened = urls.opened.front();
    EXPECT_EQ(opened.toString(QUrl::RemoveQuery), server.Base() + "/get");
    QString const data = QUrlQuery(opened).queryItemValue("data", QUrl::FullyDecoded);
    QByteArray const plain = Crypto::aes_cfb_decrypt(QByteArray::fromHex(kKeyHex), QByteArray::fromHex(kIvHex),
                                                     QByteArray::fromBase64(data.toLatin1()));
    EXPECT_EQ(plain, QString("version_number=%1\nversion=%2\nhome=\nplatform=%3\ndistribution=%4\n")
                         .arg(kRunning)
                         .arg(ApplicationInfoBase::GetVersionString())
                         .arg(ApplicationInfoBase::PlatformToString(ApplicationInfoBase::GetPlatform()))
                         .arg(ApplicationInfoBase::DistributionToString(ApplicationInfoBase::GetDistribution()))
                         .toUtf8());

    // Cancel tells where the entry is.
    QTimer::singleShot(0, &checker, [&] { checker.GetButtonBox()->button(QDialogButtonBox::Cancel)->click(); });
    checker.ExecUpdate();
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages()[0].text, "You can update later from the main menu:\nHelp -> Update... now....");
}

TEST_F(UpdateCheckerTest, AStoredPageOfDeepTablesAndALocalPictureShowsItsTextAndLoadsNothing)
{
    QTemporaryDir local;
    QString const picture = local.path() + "/big.png";
    QImage big(1600, 1600, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(picture));
    QString page = "<img src='" + picture + "'><img src='file://" + picture + "'>";
    for (int i = 0; i < 4300; ++i)
        page += "<table><tr><td>";
    page += "Vellora 9.9.9 is here";
    store_update({{"version", QString::number(kRunning + 1)}, {"html", page}, {"menu_item", "Update..."}});

    DialogUpdateChecker checker(nullptr);
    MessageCapture messages;
    bool inspected = false;
    QElapsedTimer timer;
    timer.start();
    QTimer::singleShot(0, &checker, [&] {
        QLabel const* const label = checker.GetLabel();
        EXPECT_TRUE(label->text().contains("Vellora 9.9.9 is here"));
        EXPECT_FALSE(label->text().contains("<img"));
        EXPECT_FALSE(label->text().contains("<table"));
        // The laid-out document holds no picture, and the box is no larger
        // than its text makes it.
        for (QTextDocument const* const document : label->findChildren<QTextDocument*>())
            for (QTextFormat const& format : document->allFormats())
                EXPECT_FALSE(format.isImageFormat());
        EXPECT_LT(label->sizeHint().height(), 400);
        EXPECT_LT(checker.sizeHint().width(), 1600);
        inspected = true;
        checker.GetButtonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    checker.ExecUpdate();
    EXPECT_TRUE(inspected);
    EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace
