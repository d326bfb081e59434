#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>

#include <memory>

#include "common/qt/online/dialog_feedback.h"
#include "message_capture.h"
#include "network/crypto.h"
#include "online_fixture.h"
#include "settings/settings.h"

namespace {

class FeedbackTest : public OnlineFixture
{
protected:
    void Fill(DialogFeedback& dialog, QString const& email, QString const& message)
    {
        dialog.GetEmailEdit()->setText(email);
        dialog.GetMessageEdit()->setPlainText(message);
    }

    static void ClickSend(DialogFeedback& dialog)
    {
        dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    }
};

TEST_F(FeedbackTest, AnAddressWithoutADotAfterItsAtOrAnEmptyMessageSendsNothing)
{
    struct Row
    {
        char const* email;
        char const* message;
        char const* shown; // empty: sent
    };
    Row const rows[] = {
        {"a@b", "hello", "Please fill out your email address."},
        {"ab.c", "hello", "Please fill out your email address."},
        {"  a.b@c  ", "hello", "Please fill out your email address."},
        {"a@b.c", " \n\t\n", "Please fill out your message."},
        {"@.", "hi", ""},
    };
    server.Set(Service("/feedback.php"), {200, ""});
    for (Row const& row : rows) {
        SCOPED_TRACE(row.email);
        MessageCapture messages;
        DialogFeedback dialog(nullptr);
        Fill(dialog, row.email, row.message);
        int const before = RequestsTo(Service("/feedback.php"));
        ClickSend(dialog);
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Messages()[0].text,
                  *row.shown ? QString(row.shown) : "Thank you, your feedback was successfully sent.");
        EXPECT_EQ(RequestsTo(Service("/feedback.php")) - before, *row.shown ? 0 : 1);
        // Stored, trimmed, before the check.
        EXPECT_EQ(Settings().value("email").toString(), QString(row.email).trimmed());
    }
}

TEST_F(FeedbackTest, ASendPostsTheFourPartsAndThanks)
{
    server.Set(Service("/feedback.php"), {200, ""});
    MessageCapture messages;
    DialogFeedback dialog(nullptr);
    dialog.show();
    Fill(dialog, "  painter@example.org ", "\nThe wet brush is lovely.\n");
    dialog.GetTypeButton(2)->click();
    ClickSend(dialog);
    EXPECT_TRUE(dialog.IsSending());
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages()[0].text, "Thank you, your feedback was successfully sent.");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsSending());

    QList<LoopbackHttpServer::Part> const parts =
        LoopbackHttpServer::Parts(server.RequestHeads().back(), server.RequestBodies().back());
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0].name, "id");
    EXPECT_EQ(parts[1].name, "type");
    EXPECT_EQ(parts[1].value, "bug");
    EXPECT_EQ(parts[2].name, "email");
    EXPECT_EQ(parts[2].value, "painter@example.org");
    EXPECT_EQ(parts[3].name, "message");
    EXPECT_EQ(parts[3].value, "\nThe wet brush is lovely.\n");
    QByteArray const base64 = QByteArray::fromPercentEncoding(parts[0].value);
    QByteArray const plain = Crypto::aes_cfb_decrypt(QByteArray::fromHex(kKeyHex), QByteArray::fromHex(kIvHex),
                                                     QByteArray::fromBase64(base64));
    EXPECT_TRUE(plain.startsWith("version_number=" + QByteArray::number(ApplicationInfoBase::GetVersionNumber())
                                 + "\nversion=" + ApplicationInfoBase::GetVersionString().toUtf8() + "\nhome=\n"))
        << plain.toStdString();

    // Opened again it shows what was last entered.
    EXPECT_EQ(dialog.GetEmailEdit()->text(), "  painter@example.org ");
    EXPECT_TRUE(dialog.GetTypeButton(2)->isChecked());
}

// A port nothing listens on.
int closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST_F(FeedbackTest, EachReplyAndFailureSaysWhatHappenedAndKeepsTheDialogOpen)
{
    enum class Setup
    {
        Served,
        Refused,  // the web base on a port nothing listens on
        NoKey,    // no service key in this copy
    };
    struct Row
    {
        LoopbackHttpServer::Response response;
        Setup setup;
        MessageKind kind;
        QString text;
    };
    QString const unreachable = "Unable to connect to the Vellora server.";
    Row const rows[] = {
        {{200, "**Wrong address"}, Setup::Served, MessageKind::Critical, "Wrong address"},
        {{200, "***Careful"}, Setup::Served, MessageKind::Warning, "Careful"},
        {{200, "****Noted"}, Setup::Served, MessageKind::Information, "Noted"},
        {{200, "*****Five"}, Setup::Served, MessageKind::Information, "*Five"},
        {{200, "Plain"}, Setup::Served, MessageKind::Information, "Plain"},
        {{200, QByteArray(3000, 'a')}, Setup::Served, MessageKind::Information, QString(2000, 'a') + QChar(0x2026)},
        {{500, "oops"}, Setup::Served, MessageKind::Critical, "The Vellora server answered with an error (HTTP 500)."},
        {{404, "gone"}, Setup::Served, MessageKind::Critical, "The Vellora server answered with an error (HTTP 404)."},
        {{200, "{\"not\": [valid json"}, Setup::Served, MessageKind::Critical,
         "The reply from the Vellora server could not be read."},
        {{200, "**\xff\xfe binary"}, Setup::Served, MessageKind::Critical,
         "The reply from the Vellora server could not be read."},
        {{200, QByteArray(100 * 1024, 'x')}, Setup::Served, MessageKind::Critical,
         "The reply from the Vellora server was too large to read."},
        {{200, "", true}, Setup::Served, MessageKind::Critical, unreachable + "\n\nConnection timed out."},
        {{200, ""}, Setup::Refused, MessageKind::Critical, unreachable + "\n\nThe connection was refused."},
        {{200, ""}, Setup::NoKey, MessageKind::Critical,
         "Nothing was sent: this copy of Vellora is not set up for its online services."},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        server.Set(Service("/feedback.php"), row.response);
        std::unique_ptr<ScopedEnv> env;
        if (row.setup == Setup::Refused)
            env = std::make_unique<ScopedEnv>("VELLORA_WEB_URL",
                                              QString("http://127.0.0.1:%1").arg(closed_port()).toUtf8());
        if (row.setup == Setup::NoKey)
            env = std::make_unique<ScopedEnv>("VELLORA_SERVICE_KEY", QByteArray());
        int const before = RequestsTo(Service("/feedback.php"));
        MessageCapture messages;
        DialogFeedback dialog(nullptr);
        dialog.SetTimeoutMs(400);
        dialog.show();
        Fill(dialog, "a@b.c", "x");
        ClickSend(dialog);
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Messages()[0].kind, row.kind);
        EXPECT_EQ(messages.Messages()[0].text, row.text);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.IsSending());
        EXPECT_EQ(RequestsTo(Service("/feedback.php")) - before, row.setup == Setup::Served ? 1 : 0);
    }
}

} // namespace
