#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/tools/painter_interface.h"
#include "common/qt/online/dialog_publish.h"
#include "common/qt/online/dialog_publish_preferences.h"
#include "message_capture.h"
#include "network/gallery_account.h"
#include "online_fixture.h"
#include "settings/settings.h"

namespace {

constexpr char const* kPublish = "/gallery/xx_publish.php";

// A painter that only holds a canvas; its calls run at once.
class CanvasPainter : public PainterInterface
{
public:
    CanvasPainter(int width, int height) : mCanvas("", float(width), float(height)) {}
    Canvas* GetCanvas() override { return &mCanvas; }
    Palette* GetPalette() override { return nullptr; }
    FluidInterface* GetFluid() override { return nullptr; }
    void PushToEventsBuffer(EventsBuffer::Event const&) override {}

private:
    Canvas mCanvas;
};

// An account known, test proof texts, and a picture of the test's choice.
class PublishTest : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        GalleryAccount::Store("Ada", "ada@example.org", "", "pw");
        mProof = std::make_unique<ScopedEnv>("VELLORA_GALLERY_PROOF", "PROOF12345");
        mConstant = std::make_unique<ScopedEnv>("VELLORA_GALLERY_CONSTANT", "CONST678");
    }
    void TearDown() override
    {
        mProof.reset();
        mConstant.reset();
        OnlineFixture::TearDown();
    }

    // A dialog ready to publish the picture as "Lake".
    std::unique_ptr<DialogPublish> Ready(QImage const& picture)
    {
        auto dialog = std::make_unique<DialogPublish>(nullptr, nullptr);
        dialog->SetPictureSource([picture] { return picture; });
        dialog->show();
        dialog->GetNameEdit()->setText("Lake");
        dialog->GetDescriptionEdit()->setPlainText("Blue\nwater");
        dialog->GetTagsEdit()->setText("lake, blue");
        dialog->GetAcceptBox()->setChecked(true);
        return dialog;
    }
    QList<LoopbackHttpServer::Part> LastForm() const
    {
        return LoopbackHttpServer::Parts(server.RequestHeads().back(), server.RequestBodies().back());
    }

private:
    std::unique_ptr<ScopedEnv> mProof;
    std::unique_ptr<ScopedEnv> mConstant;
};

TEST_F(PublishTest, ThePictureGoesAsJpegWithinTheLimitsLastOfThirteenParts)
{
    struct Row
    {
        QSize picture;
        QSize sent;
    };
    Row const rows[] = {
        {{4000, 3000}, {1280, 960}},
        {{1280, 1280}, {1280, 1280}},
        {{300, 2000}, {192, 1280}},
        {{50, 40}, {50, 40}},
    };
    server.Set(kPublish, {200, ""});
    for (Row const& row : rows) {
        SCOPED_TRACE(row.picture.width());
        QImage picture(row.picture, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(30, 90, 200));
        MessageCapture messages;
        std::unique_ptr<DialogPublish> const dialog = Ready(picture);
        dialog->GetPublishButton()->click();
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Messages()[0].text, "Your artwork was successfully published.");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);

        QList<LoopbackHttpServer::Part> const parts = LastForm();
        QStringList names;
        for (LoopbackHttpServer::Part const& part : parts)
            names << part.name;
        EXPECT_EQ(names, QStringList({"app", "fileName", "width", "height", "userName", "web", "description",
                                      "keyWords", "hash", "email", "tpversion", "store", "image"}));
        ASSERT_EQ(parts.size(), 13);
        EXPECT_EQ(parts[0].value, "vellora");
        EXPECT_EQ(parts[1].value, "Lake.jpg");
        EXPECT_EQ(parts[2].value, QByteArray::number(row.sent.width()));
        EXPECT_EQ(parts[3].value, QByteArray::number(row.sent.height()));
        EXPECT_EQ(parts[4].value, "Ada");
        EXPECT_EQ(parts[5].value, "");
        EXPECT_EQ(parts[6].value, "Blue\nwater");
        EXPECT_EQ(parts[7].value, "lake, blue");
        // "ada@example.orgLake" is 19 characters: 10 before the constant.
        EXPECT_EQ(parts[8].value,
                  QCryptographicHash::hash("PROOF12345ada@examplCONST678e.orgLake", QCryptographicHash::Sha512).toHex());
        EXPECT_EQ(parts[9].value, "ada@example.org");
        EXPECT_TRUE(parts[12].headers.contains("filename=\"image.jpg\"")) << parts[12].headers.toStdString();
        EXPECT_TRUE(parts[12].headers.toLower().contains("content-type: image/jpeg"));
        QImage const sent = QImage::fromData(parts[12].value, "JPG");
        EXPECT_EQ(sent.size(), row.sent);
        EXPECT_NEAR(QColor(sent.pixel(sent.width() / 2, sent.height() / 2)).blue(), 200, 8);
    }
}

TEST_F(PublishTest, ThePaintersCanvasIsCopiedAndShrunkLeavingTheCanvasAsItWas)
{
    server.Set(kPublish, {200, ""});
    CanvasPainter painter(2000, 1000);
    Image* const image = painter.GetCanvas()->GetImage();
    ASSERT_NE(image, nullptr);
    image->Fill(ColorA8(180, 180, 180, 255));
    QImage const before = image_to_new_qimage(image);
    MessageCapture messages;
    DialogPublish dialog(&painter, nullptr);
    dialog.show();
    dialog.GetNameEdit()->setText("Field");
    dialog.GetAcceptBox()->setChecked(true);
    dialog.GetPublishButton()->click();
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages()[0].text, "Your artwork was successfully published.");
    QImage const sent = QImage::fromData(LastForm().back().value, "JPG");
    EXPECT_EQ(sent.size(), QSize(1280, 640));
    EXPECT_NEAR(qGray(sent.pixel(640, 320)), 180, 6);
    EXPECT_EQ(image_to_new_qimage(image), before);
}

TEST_F(PublishTest, TheGallerysAnswersAndFailuresLeaveTheDialogOpenExceptSuccess)
{
    QString const failed = "Unable to connect to the Vellora Gallery.";
    struct Row
    {
        LoopbackHttpServer::Response response;
        MessageKind kind;
        QString text;
        bool closed;
    };
    Row const rows[] = {
        {{200, ""}, MessageKind::Information, "Your artwork was successfully published.", true},
        {{200, QByteArray("\0junk", 5)}, MessageKind::Information, "Your artwork was successfully published.", true},
        {{200, "**Wrong password"}, MessageKind::Critical, "Wrong password", false},
        {{200, "***x"}, MessageKind::Warning, "x", false},
        {{200, "****Queued"}, MessageKind::Information, "Queued", false},
        {{200, "*****x"}, MessageKind::Information, "*x", false},
        {{200, "*one"}, MessageKind::Information, "*one", false},
        {{503, "busy"}, MessageKind::Critical, "The Vellora Gallery answered with an error (HTTP 503).", false},
        {{200, "[1, 2"}, MessageKind::Critical, "The reply from the Vellora Gallery could not be read.", false},
        {{200, "", true}, MessageKind::Critical, failed + "\n\nConnection timed out.", false},
    };
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QImage const original = picture.copy();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        server.Set(kPublish, row.response);
        MessageCapture messages;
        std::unique_ptr<DialogPublish> const dialog = Ready(picture);
        dialog->SetTimeoutMs(400);
        dialog->GetPublishButton()->click();
        EXPECT_TRUE(dialog->IsPublishing());
        EXPECT_FALSE(dialog->GetPublishButton()->isEnabled());
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Messages()[0].kind, row.kind);
        EXPECT_EQ(messages.Messages()[0].text, row.text);
        EXPECT_EQ(!dialog->isVisible(), row.closed);
        EXPECT_FALSE(dialog->IsPublishing());
        EXPECT_EQ(dialog->GetPublishButton()->isEnabled(), !row.closed || dialog->GetAcceptBox()->isChecked());
        EXPECT_EQ(dialog->GetNameEdit()->text(), "Lake");
    }
    EXPECT_EQ(picture, original);
}

TEST_F(PublishTest, NothingIsSentWithoutNameTermsOrProofTexts)
{
    server.Set(kPublish, {200, ""});
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    std::unique_ptr<DialogPublish> const dialog = Ready(picture);
    EXPECT_TRUE(dialog->GetInstructions()->text().contains("resized to maximum 1280x1280 pixels"));

    dialog->GetAcceptBox()->setChecked(false);
    EXPECT_FALSE(dialog->GetPublishButton()->isEnabled());
    dialog->GetAcceptBox()->setChecked(true);
    EXPECT_TRUE(dialog->GetPublishButton()->isEnabled());

    MessageCapture messages;
    dialog->GetNameEdit()->clear();
    dialog->GetPublishButton()->click();
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Messages()[0].text, "Please fill out the artwork name.");

    ScopedEnv const noProof("VELLORA_GALLERY_PROOF", QByteArray());
    dialog->GetNameEdit()->setText("Lake");
    dialog->GetPublishButton()->click();
    ASSERT_TRUE(messages.WaitFor(2));
    EXPECT_EQ(messages.Messages()[1].text,
              "Nothing was sent: this copy of Vellora is not set up for its online services.");
    EXPECT_EQ(RequestsTo(kPublish), 0);
}

TEST_F(PublishTest, PicturesThatCannotBeScaledAreAPublishingErrorNotAMemoryShortage)
{
    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QString const failed = "Unable to publish to Gallery, picture conversion failed.";
    EXPECT_EQ(DialogPublish::Prepare(picture, 0, 100, 90).error, failed);
    EXPECT_EQ(DialogPublish::Prepare(picture, 50, -5, 90).error, failed);
    EXPECT_EQ(DialogPublish::Prepare(QImage(), 1280, 1280, 90).error, failed);
    DialogPublish::Prepared const fine = DialogPublish::Prepare(picture, 50, 50, 90);
    EXPECT_TRUE(fine.error.isEmpty());
    EXPECT_EQ(fine.size, QSize(50, 40));
}

TEST_F(PublishTest, WithoutAnAccountTheAccountDialogComesFirstAndItsCancelShowsNothing)
{
    GalleryAccount::Store("Ada", "ada@example.org", "", "");
    DialogPublish dialog(nullptr, nullptr);
    QStringList seen;
    std::function<void()> answer = [&] {
        QWidget* const modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(20, answer);
            return;
        }
        seen << modal->objectName();
        if (auto* const account = qobject_cast<DialogPublishPreferences*>(modal))
            account->reject();
        else
            static_cast<QDialog*>(modal)->reject();
    };
    QTimer::singleShot(0, answer);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(seen, QStringList({"DialogPublishPreferences"}));

    // With the account known the publish dialog itself shows.
    GalleryAccount::Store("Ada", "ada@example.org", "", "pw");
    seen.clear();
    QTimer::singleShot(0, answer);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(seen, QStringList({"DialogPublish"}));
}

} // namespace
