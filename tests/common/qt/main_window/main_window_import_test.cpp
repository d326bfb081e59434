#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/qt/main_window/artwork_file_names.h"
#include "common/qt/main_window/main_window.h"
#include "common/qt/presets/panel_brush_presets.h"
#include "common/qt/presets/brush_presets_model.h"
#include "presets/presets_test_support.h"
#include "settings/settings.h"
#include "common/qt/main_window_rig.h"
#include "message_capture.h"
#include "network/loopback_http_server.h"
#include "network/remote_data.h"
#include "test_support.h"
#include "undo/actions.h"

#include <atomic>
#include <utility>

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

// A brush preset as a web page offers it: a PNG with the preset inside.
QByteArray preset_bytes()
{
    QTemporaryDir dir;
    QString const path = dir.path() + "/p.png";
    make_preset("wet edge").SaveToFile(path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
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

TEST(MainWindowExport, TheExportDialogRunsWithThePainterPausedAndItsAcceptanceExportsToItsFolder)
{
    QTemporaryDir dir;
    WindowRig rig;
    rig.canvas->SetUpCore();
    // The test canvas's artwork may not be writable; the export's start is
    // what is looked at.
    MessageCapture messages;
    std::atomic<bool>* const canDraw = rig.canvas->painter()->DrawingEnabledFlag();
    ASSERT_NE(canDraw, nullptr);
    ASSERT_TRUE(canDraw->load());
    auto exportFolder = [] {
        Settings settings;
        return settings.GetValue("export_file_path").toString();
    };
    Settings().remove("export_file_path");

    // Without an export dialog nothing is shown and brushes stay on.
    rig.window->Export();
    EXPECT_TRUE(canDraw->load());

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({"PNG Image (*.png)"});
    dialog.setDirectory(dir.path());
    rig.window->GetFileNames()->SetExportDialogs(&dialog, nullptr);
    QString const target = QDir(dir.path()).filePath("picture.png");
    bool shown = false, pausedWhileShown = false;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible();
        pausedWhileShown = !canDraw->load();
        dialog.selectFile(target);
        static_cast<QDialog&>(dialog).accept();
    });
    rig.window->Export();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(pausedWhileShown) << "brushes painted while the export dialog was open";
    EXPECT_TRUE(canDraw->load());
    EXPECT_EQ(exportFolder(), dir.path()) << "the acceptance was no export";

    // The acceptance belongs to that run only: a later accept of the same
    // dialog, outside Export, exports nothing.
    Settings().remove("export_file_path");
    emit dialog.accepted();
    process_events_until([] { return false; }, 200);
    EXPECT_TRUE(exportFolder().isEmpty());
}

TEST(MainWindowExport, PublishRunsThePublishDialogWhenThereIsOne)
{
    WindowRig rig;
    // The window's own dialog, reached through File > Publish: without a
    // gallery account the account dialog comes first.
    QAction* publish = nullptr;
    for (QAction* const action : rig.window->actions())
        if (action->property("id").toString() == "menuFile_publish")
            publish = action;
    ASSERT_NE(publish, nullptr);
    EXPECT_TRUE(publish->isEnabled());
    QString asked;
    QTimer::singleShot(0, rig.window.get(), [&] {
        if (QWidget* const modal = QApplication::activeModalWidget()) {
            asked = modal->objectName();
            static_cast<QDialog*>(modal)->reject();
        }
    });
    publish->trigger();
    EXPECT_EQ(asked, "DialogPublishPreferences");

    // None: nothing to show, nothing waits.
    rig.window->SetDialogPublish(nullptr);
    rig.window->Publish();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QDialog dialog;
    rig.window->SetDialogPublish(&dialog);
    bool shown = false;
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible();
        dialog.accept();
    });
    rig.window->Publish();
    EXPECT_TRUE(shown);
}

TEST(MainWindowDrop, DragAndDropEventsSentToTheWindowFetchWebPicturesAndOpenOrImportFilesByTheExactSuffix)
{
    QTemporaryDir dir;
    WindowRig rig;
    rig.canvas->SetUpCore();
    MessageCapture messages;
    QString const vel = QDir(dir.path()).filePath("sea.vel");
    QString const upper = QDir(dir.path()).filePath("SEA.VEL");

    // Qt hands a drop only to the widget that took the drag's entry.
    auto dropOnWindow = [&rig](QMimeData* data) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rig.window.get(), &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rig.window.get(), &drop);
        return std::make_pair(enter.isAccepted(), drop.isAccepted());
    };

    // Text alone is refused on entry, so its drop never arrives.
    QMimeData text;
    text.setText("sea.png");
    EXPECT_EQ(dropOnWindow(&text), std::make_pair(false, false));
    EXPECT_TRUE(rig.canvas->mImportedFiles.isEmpty());
    EXPECT_TRUE(rig.canvas->mImportedPictures.empty());

    // Web pictures: a loopback one is fetched and imported, an ftp one not.
    LoopbackHttpServer server;
    server.Set("/sea.png", {200, png_bytes(5, 3)});
    struct Web
    {
        QString url;
        bool accepted;
        QSize imported;
    };
    for (Web const& w : {Web{server.Base() + "/sea.png", true, QSize(5, 3)}, Web{"ftp://127.0.0.1/sea.png", false, {}}}) {
        SCOPED_TRACE(w.url.toStdString());
        rig.canvas->mImportedPictures.clear();
        MessageCapture failed;
        QMimeData web;
        web.setUrls({QUrl(w.url)});
        EXPECT_EQ(dropOnWindow(&web), std::make_pair(true, w.accepted));
        ASSERT_TRUE(process_events_until(
            [&] { return !rig.canvas->mImportedPictures.empty() || !failed.Messages().empty(); }, 20000));
        if (w.imported.isEmpty()) {
            EXPECT_TRUE(rig.canvas->mImportedPictures.empty());
        } else {
            ASSERT_EQ(rig.canvas->mImportedPictures.size(), 1u);
            EXPECT_EQ(rig.canvas->mImportedPictures[0].size(), w.imported);
        }
    }

    // Files last: opening one closes the artwork.
    struct Case
    {
        QString path;
        bool imported;
    };
    for (Case const& c : {Case{upper, true}, Case{vel, false}}) {
        SCOPED_TRACE(c.path.toStdString());
        rig.canvas->mImportedFiles.clear();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(c.path)});
        EXPECT_EQ(dropOnWindow(&data), std::make_pair(true, true));
        EXPECT_EQ(rig.canvas->mImportedFiles, c.imported ? QStringList{c.path} : QStringList());
    }
    // sea.vel went to the artwork opening, which could not read it.
    auto opened = [&] {
        for (auto const& m : messages.Messages())
            if (m.text.contains("sea.vel"))
                return true;
        return false;
    };
    EXPECT_TRUE(process_events_until(opened, 20000));
}

TEST(MainWindowDrop, AWebBrushPresetGoesToThePresetsPanelWhenThereIsOneAndOtherwiseIsImported)
{
    QTemporaryDir data;
    qputenv("VELLORA_DATA_DIR", data.path().toLocal8Bit());
    LoopbackHttpServer server;
    server.Set("/brushes/Wet_Edge.png", {200, preset_bytes()});
    server.Set("/sea.png", {200, png_bytes(5, 3)});
    WindowRig rig;
    rig.canvas->SetUpCore();
    MessageCapture messages;
    PanelBrushPresets panel(nullptr);
    BrushPresetsModel* const presets = panel.GetModel();
    int const stored = presets->rowCount();

    struct Case
    {
        char const* what;
        bool withPanel;
        QString path;
        int presetsAdded;
        QSize imported;
    };
    Case const cases[] = {
        {"a preset with the panel", true, "/brushes/Wet_Edge.png", 1, QSize()},
        {"a plain picture with the panel", true, "/sea.png", 0, QSize(5, 3)},
        {"a preset as the window is built", false, "/brushes/Wet_Edge.png", 0, QSize(16, 16)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        rig.window->SetPanelBrushPresets(c.withPanel ? &panel : nullptr);
        rig.canvas->mImportedPictures.clear();
        int const before = presets->rowCount();
        QMimeData web;
        web.setUrls({QUrl(server.Base() + c.path)});
        ASSERT_TRUE(rig.window->DropMimeData(&web));
        ASSERT_TRUE(process_events_until(
            [&] { return presets->rowCount() != before || !rig.canvas->mImportedPictures.empty(); }, 20000));
        process_events_until([] { return false; }, 100);
        EXPECT_EQ(presets->rowCount() - before, c.presetsAdded);
        if (c.imported.isEmpty()) {
            EXPECT_TRUE(rig.canvas->mImportedPictures.empty());
        } else {
            ASSERT_EQ(rig.canvas->mImportedPictures.size(), 1u);
            EXPECT_EQ(rig.canvas->mImportedPictures[0].size(), c.imported);
        }
    }
    EXPECT_EQ(presets->rowCount(), stored + 1);
    // (The panel, without a painter here, may say it could not load the
    // chosen preset into a brush; the drop itself reports nothing.)
    for (auto const& m : messages.Messages())
        EXPECT_TRUE(m.text != "Unable to open the image." && m.text != "Unable to download the image.")
            << m.text.toStdString();
    rig.window->SetPanelBrushPresets(nullptr);
    qunsetenv("VELLORA_DATA_DIR");
}
