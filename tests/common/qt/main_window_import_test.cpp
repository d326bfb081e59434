#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/qt/main_window.h"
#include "main_window_rig.h"
#include "message_capture.h"
#include "network/loopback_http_server.h"
#include "network/remote_data.h"
#include "test_support.h"
#include "undo/actions.h"

namespace {

void drop(MainWindow& window, QMimeData* data) { window.DropMimeData(data); }

QByteArray png_bytes(int w, int h)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(MainWindowDrop, ArtworkFilesOpenByTheirExactSuffixAndOtherFilesAreImported)
{
    QTemporaryDir dir;
    WindowRig rig;
    rig.canvas->SetUpCore();
    MessageCapture messages;
    QString const vel = QDir(dir.path()).filePath("sea.vel");
    QString const upper = QDir(dir.path()).filePath("SEA.VEL");
    QString const png = QDir(dir.path()).filePath("sea.png");

    struct Case
    {
        QString path;
        bool imported;
    };
    for (Case const& c : {Case{vel, false}, Case{upper, true}, Case{png, true}}) {
        rig.canvas->mImportedFiles.clear();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(c.path)});
        drop(*rig.window, &data);
        EXPECT_EQ(rig.canvas->mImportedFiles, c.imported ? QStringList{c.path} : QStringList()) << c.path.toStdString();
    }
    // sea.vel went to the artwork opening, which could not read it.
    ASSERT_TRUE(process_events_until([&] { return !messages.Messages().empty(); }, 20000));
    EXPECT_TRUE(messages.Messages()[0].text.contains("sea.vel")) << messages.Messages()[0].text.toStdString();
}

TEST(MainWindowDrop, DragsFromInsideTheWindowOrWithoutAddressOrPictureAreRefused)
{
    WindowRig rig;
    QMimeData withUrl;
    withUrl.setUrls({QUrl("http://127.0.0.1/x.png")});
    QMimeData withImage;
    withImage.setImageData(QImage(2, 2, QImage::Format_ARGB32));
    QMimeData textOnly;
    textOnly.setText("hello");
    QPushButton inside(rig.window.get());
    QWidget outside;

    struct Case
    {
        char const* what;
        QMimeData const* data;
        QObject const* source;
        bool accepted;
    };
    Case const cases[] = {
        {"address from elsewhere", &withUrl, nullptr, true},
        {"picture from another window", &withImage, &outside, true},
        {"text only", &textOnly, nullptr, false},
        {"from the window itself", &withUrl, rig.window.get(), false},
        {"from a widget inside the window", &withImage, &inside, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(MainWindow::IsImportableDrag(c.data, c.source, rig.window.get()), c.accepted) << c.what;
}

TEST(MainWindowDrop, ADroppedPictureIsImportedAndUndecodableDataKeepsTheUndoHistory)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    MessageCapture messages;

    QMimeData picture;
    QImage const image(6, 4, QImage::Format_ARGB32);
    picture.setImageData(image);
    drop(*rig.window, &picture);
    ASSERT_EQ(rig.canvas->mImportedPictures.size(), 1u);
    EXPECT_EQ(rig.canvas->mImportedPictures[0].size(), QSize(6, 4));
    EXPECT_EQ(rig.canvas->mImportedNames, QStringList{QString()});

    int undo = 0;
    rig.canvas->Run([&] { undo = rig.canvas->painter()->GetActions()->GetCount(); });
    QMimeData garbage;
    garbage.setData("application/x-qt-image", "no picture");
    drop(*rig.window, &garbage);
    EXPECT_EQ(rig.canvas->mImportedPictures.size(), 1u);
    int after = -1;
    rig.canvas->Run([&] { after = rig.canvas->painter()->GetActions()->GetCount(); });
    EXPECT_EQ(after, undo);
}

TEST(MainWindowDrop, WebImagesAreFetchedOverHttpOnlyWithinTheSizeCap)
{
    LoopbackHttpServer server;
    server.Set("/sea.png", {200, png_bytes(5, 3)});
    server.Set("/page/rel.png", {200, png_bytes(7, 2)});
    server.Set("/broken.png", {200, QByteArray("not a picture")});
    WindowRig rig;
    rig.canvas->SetUpCore();

    struct Case
    {
        char const* what;
        QString url;  // a URL list entry
        QString html; // an image tag, with the page it came from
        QString page;
        QSize imported; // empty: nothing imported
        QString message;
    };
    QString const base = server.Base();
    Case const cases[] = {
        {"loopback address", base + "/sea.png", "", "", QSize(5, 3), ""},
        {"relative image tag", "", "<p><img alt=x src='rel.png'>", base + "/page/index.html", QSize(7, 2), ""},
        {"absolute tag beats the list", base + "/broken.png", "<img src=\"" + base + "/sea.png\">", "", QSize(5, 3),
         ""},
        {"ftp address", "ftp://127.0.0.1/sea.png", "", "", QSize(), "Unable to download the image."},
        {"no picture", base + "/broken.png", "", "", QSize(), "Unable to open the image."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        rig.canvas->mImportedPictures.clear();
        MessageCapture messages;
        QMimeData data;
        if (!c.url.isEmpty())
            data.setUrls({QUrl(c.url)});
        if (!c.html.isEmpty())
            data.setHtml(c.html);
        if (!c.page.isEmpty()) {
            QString const page = c.page + QChar(0);
            data.setData("application/x-qt-windows-mime;value=\"msSourceUrl\"",
                         QByteArray(reinterpret_cast<char const*>(page.utf16()), page.size() * 2));
        }
        drop(*rig.window, &data);
        ASSERT_TRUE(process_events_until(
            [&] { return !rig.canvas->mImportedPictures.empty() || !messages.Messages().empty(); }, 20000));
        if (c.imported.isEmpty()) {
            EXPECT_TRUE(rig.canvas->mImportedPictures.empty());
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_EQ(messages.Messages()[0].text, c.message);
        } else {
            ASSERT_EQ(rig.canvas->mImportedPictures.size(), 1u);
            EXPECT_EQ(rig.canvas->mImportedPictures[0].size(), c.imported);
        }
    }

    // A picture beyond the cap is cut off before it is decoded.
    rig.window->GetRemoteData()->SetBodyCap(64);
    rig.canvas->mImportedPictures.clear();
    MessageCapture messages;
    QMimeData big;
    big.setUrls({QUrl(base + "/sea.png")});
    drop(*rig.window, &big);
    ASSERT_TRUE(process_events_until([&] { return !messages.Messages().empty(); }, 20000));
    EXPECT_EQ(messages.Messages()[0].text, "Unable to download the image.");
    EXPECT_TRUE(rig.canvas->mImportedPictures.empty());
}
