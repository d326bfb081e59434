#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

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
                  *row.shown ? QString(row.shown) : "Thank you, your feedback was succesfully sent.");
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
    EXPECT_EQ(messages.Messages()[0].text, "Thank you, your feedback was succesfully sent.");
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

TEST_F(FeedbackTest, TheServicesMessagesAndFailuresKeepTheDialogOpen)
{
    struct Row
    {
        LoopbackHttpServer::Response response;
        int timeoutMs;
        MessageKind kind;
        QString text;
    };
    QString const failed = "Unable to connect to the Vellora server.";
    Row const rows[] = {
        {{200, "**Wrong address"}, 0, MessageKind::Critical, "Wrong address"},
        {{200, "***Careful"}, 0, MessageKind::Warning, "Careful"},
        {{200, "****Noted"}, 0, MessageKind::Information, "Noted"},
        {{200, "*****Five"}, 0, MessageKind::Information, "*Five"},
        {{200, "Plain"}, 0, MessageKind::Information, "Plain"},
        {{500, "oops"}, 0, MessageKind::Critical, failed},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        server.Set(Service("/feedback.php"), row.response);
        MessageCapture messages;
        DialogFeedback dialog(nullptr);
        dialog.show();
        Fill(dialog, "a@b.c", "x");
        ClickSend(dialog);
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Messages()[0].kind, row.kind);
        EXPECT_EQ(messages.Messages()[0].text, row.text);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.IsSending());
    }
}

} // namespace
