#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "common/qt/online/dialog_publish_preferences.h"
#include "message_capture.h"
#include "network/gallery_account.h"
#include "online_fixture.h"
#include "settings/settings.h"

namespace {

constexpr char const* kList = "/gallery/list.php";

class PublishPreferencesTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        GalleryAccount::Store("", "", "", "");
    }

    static void Fill(DialogPublishPreferences& dialog, QString const& author, QString const& email,
                     QString const& password, QString const& website = QString())
    {
        dialog.GetAuthorEdit()->setText(author);
        dialog.GetEmailEdit()->setText(email);
        dialog.GetPasswordEdit()->setText(password);
        dialog.GetWebsiteEdit()->setText(website);
    }
    static void ClickOk(DialogPublishPreferences& dialog)
    {
        dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    }
    static QString Stored(char const* key)
    {
        Settings settings;
        return settings.value(QString("gallery/") + key).toString();
    }
    // Every settings file's bytes.
    static QByteArray SettingsFiles()
    {
        Settings().sync();
        QByteArray all;
        QDirIterator it(QFileInfo(Settings().fileName()).absolutePath(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }
};

TEST_F(PublishPreferencesTest, OnlyAConfirmedOrCreatedAccountIsStoredAndThePasswordNeverInTheSettings)
{
    struct Row
    {
        char const* reply;
        bool stored;
        MessageKind kind;
        char const* shown; // null: no message
    };
    Row const rows[] = {
        {"true", true, MessageKind::Information, nullptr},
        {"msgNewUser", true, MessageKind::Information, "Your account has been successfully created."},
        {"true\n", false, MessageKind::Information, "true"},
        {"**Wrong password", false, MessageKind::Critical, "Wrong password"},
        {"***Slow down", false, MessageKind::Warning, "Slow down"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.reply);
        GalleryAccount::Store("", "", "", "");
        server.Set(kList, {200, row.reply});
        MessageCapture messages;
        DialogPublishPreferences dialog(nullptr);
        dialog.show();
        Fill(dialog, "  Ada  ", " ada@example.org ", " s3cret-pass ", " https://ada.example.org ");
        ClickOk(dialog);
        EXPECT_TRUE(dialog.IsChecking());
        EXPECT_FALSE(dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->isEnabled());
        ASSERT_TRUE(process_events_until([&] { return !dialog.IsChecking(); }));
        if (row.shown) {
            ASSERT_TRUE(messages.WaitFor(1));
            EXPECT_EQ(messages.Messages()[0].kind, row.kind);
            EXPECT_EQ(messages.Messages()[0].text, row.shown);
        } else {
            EXPECT_TRUE(messages.Messages().empty());
        }
        EXPECT_EQ(dialog.result() == QDialog::Accepted && !dialog.isVisible(), row.stored);
        EXPECT_EQ(GalleryAccount::IsSet(), row.stored);
        EXPECT_EQ(Stored("author"), row.stored ? "Ada" : "");
        EXPECT_EQ(Stored("email"), row.stored ? "ada@example.org" : "");
        EXPECT_EQ(Stored("website"), row.stored ? "https://ada.example.org" : "");
        EXPECT_EQ(GalleryAccount::GetPassword(), row.stored ? "s3cret-pass" : "");
        EXPECT_FALSE(SettingsFiles().contains("s3cret-pass"));

        QList<LoopbackHttpServer::Part> const parts =
            LoopbackHttpServer::Parts(server.RequestHeads().back(), server.RequestBodies().back());
        ASSERT_EQ(parts.size(), 5);
        QStringList names;
        for (LoopbackHttpServer::Part const& part : parts)
            names << part.name;
        EXPECT_EQ(names, QStringList({"email", "heslo", "tpversion", "store", "platform"}));
        EXPECT_EQ(parts[0].value, "ada@example.org");
        EXPECT_EQ(parts[1].value, "s3cret-pass");
        EXPECT_EQ(parts[2].value, QByteArray::number(ApplicationInfoBase::GetVersionNumber()));
        EXPECT_EQ(parts[4].value, ApplicationInfoBase::PlatformToString(ApplicationInfoBase::GetPlatform()).toUtf8());
    }
}

TEST_F(PublishPreferencesTest, AMissingFieldSendsNothingAndAPasswordFromAnOlderRunIsNotKept)
{
    struct Row
    {
        char const* author;
        char const* email;
        char const* password;
        char const* shown;
        char const* focused;
    };
    Row const rows[] = {
        {"  ", "a@b.c", "pw", "Please enter Author's name.", "editAuthor"},
        {"Ada", "", "pw", "Please enter your Email (Your ID).", "editEmail"},
        {"Ada", "a@b.c", " ", "Please enter your Password.", "editPassword"},
    };
    server.Set(kList, {200, "true"});
    for (Row const& row : rows) {
        SCOPED_TRACE(row.shown);
        MessageCapture messages;
        DialogPublishPreferences dialog(nullptr);
        dialog.show();
        dialog.activateWindow();
        Fill(dialog, row.author, row.email, row.password);
        ClickOk(dialog);
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Messages()[0].text, row.shown);
        EXPECT_FALSE(dialog.IsChecking());
        EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), row.focused);
    }
    EXPECT_EQ(RequestsTo(kList), 0);

    // A password some older version stored is neither shown nor taken, and
    // the next confirmed account removes it.
    Settings().setValue("gallery/author", "Ada");
    Settings().setValue("gallery/email", "a@b.c");
    Settings().setValue("gallery/password", "old-secret");
    EXPECT_FALSE(GalleryAccount::IsSet());
    DialogPublishPreferences dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.GetAuthorEdit()->text(), "Ada");
    EXPECT_EQ(dialog.GetEmailEdit()->text(), "a@b.c");
    EXPECT_TRUE(dialog.GetEmailEdit()->isEnabled());
    EXPECT_TRUE(dialog.GetPasswordEdit()->text().isEmpty());
    dialog.GetPasswordEdit()->setText("new-secret");
    ClickOk(dialog);
    ASSERT_TRUE(process_events_until([&] { return !dialog.isVisible(); }));
    EXPECT_TRUE(GalleryAccount::IsSet());
    EXPECT_FALSE(SettingsFiles().contains("secret"));
}

TEST_F(PublishPreferencesTest, AnAnswerAfterCancelIsDroppedAndOkWaitsForTheCheckInFlight)
{
    server.Set(kList, {200, "true", false, 0, 300});
    MessageCapture messages;
    DialogPublishPreferences dialog(nullptr);
    dialog.show();
    Fill(dialog, "Ada", "a@b.c", "pw");
    ClickOk(dialog);
    ClickOk(dialog);
    ASSERT_TRUE(process_events_until([&] { return RequestsTo(kList) == 1; }));
    dialog.GetButtonBox()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->isEnabled());
    // The answer arrives after the cancel and changes nothing.
    process_events_until([] { return false; }, 700);
    EXPECT_EQ(RequestsTo(kList), 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(GalleryAccount::IsSet());
    EXPECT_TRUE(Stored("author").isEmpty());
    EXPECT_TRUE(messages.Messages().empty());

    // Shown again, the stored values come back, not the cancelled edits.
    dialog.show();
    EXPECT_TRUE(dialog.GetAuthorEdit()->text().isEmpty());
}

TEST_F(PublishPreferencesTest, APasswordGoesOnlyOverHttpsOrToThisMachine)
{
    struct Row
    {
        char const* url;
        bool allowed;
    };
    Row const rows[] = {
        {"https://gallery.example.org/gallery/list.php", true},
        {"http://127.0.0.1:8080/gallery/list.php", true},
        {"http://localhost/gallery/list.php", true},
        {"http://[::1]:81/gallery/list.php", true},
        {"http://gallery.example.org/gallery/list.php", false},
        {"http://127.0.0.1.example.org/gallery/list.php", false},
        {"ftp://127.0.0.1/gallery/list.php", false},
        {"https:///gallery/list.php", false},
    };
    for (Row const& row : rows)
        EXPECT_EQ(GalleryAccount::MaySendPasswordTo(QUrl(row.url)), row.allowed) << row.url;

    ScopedEnv const plain("VELLORA_WEB_URL", "http://gallery.example.org");
    MessageCapture messages;
    DialogPublishPreferences dialog(nullptr);
    dialog.show();
    Fill(dialog, "Ada", "a@b.c", "pw");
    ClickOk(dialog);
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Critical);
    EXPECT_EQ(messages.Messages()[0].text,
              "Nothing was sent: the Vellora Gallery's address is not a secure (https) one, and the password goes "
              "only over a secure connection.");
    EXPECT_FALSE(dialog.IsChecking());
}

} // namespace
