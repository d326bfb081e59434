#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "common/painter/headless_painter.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/memory_pool.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/qt/main_window/artwork_file_names.h"
#include "common/qt/main_window/artwork_saver.h"
#include "message_capture.h"
#include "settings/settings.h"
#include "test_support.h"
#include "unprivileged_scope.h"

namespace {

constexpr int kWidth = 40, kHeight = 30;
// Generous: the machine running the tests may be busy.
constexpr int kWaitMs = 120000;

// A painter with a wet artwork on its own thread, the window's file names
// and the saver, with the processing signals counted on this (the GUI)
// thread.
struct SaverRig
{
    QTemporaryDir dir;
    HeadlessPainter headless;
    std::unique_ptr<FluidEngineCPP> engine;
    QWidget window;
    ArtworkFileNames names{&window, headless.painter()};
    std::unique_ptr<ArtworkSaver> saver;
    std::atomic<int> starts{0}, ends{0};
    int saves = 0;

    explicit SaverRig(bool wet = true)
    {
        {
            Settings settings;
            settings.remove("recent");
            settings.BeginGroup("general");
            settings.remove("jpeg_quality");
            settings.endGroup();
            settings.setValue("open_save_file_path", dir.path());
        }
        QImage paper(8, 8, QImage::Format_ARGB32);
        paper.fill(QColor(200, 190, 170));
        paper.save(Path("paper.png"), "PNG");
        headless.Run([this, wet] {
            Painter& painter = *headless.painter();
            install_core(painter, kWidth, kHeight);
            if (wet) {
                install_wet(painter, engine);
                set_paper(painter.GetFluid()->mParams, Path("paper.png").toStdString());
            }
            MemoryPool::GetInstance().Resize(kWidth, kHeight, 0);
            // A pattern on the canvas picture, which pictures are written from.
            Image* const image = painter.GetCanvas()->GetImage();
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    image->mpPixels[y * kWidth + x] = ColorA8(100, y * 8, x * 6, 255);
        });
        names.CreateFileDialogs();
        saver = std::make_unique<ArtworkSaver>(headless.painter(), &names);
        QObject::connect(headless.painter(), &Painter::SavedStateChanged, &names, &ArtworkFileNames::OnSavedStateChanged);
        QObject::connect(saver.get(), &ArtworkSaver::ProcessingStart, &window, [this] { ++starts; });
        QObject::connect(saver.get(), &ArtworkSaver::ProcessingEnd, &window, [this] { ++ends; });
    }

    ~SaverRig()
    {
        // Work still queued for the painter ends before its saver goes.
        headless.Run([] {});
        QCoreApplication::processEvents();
        saver.reset();
        headless.Run([this] {
            // The engine goes after the painter's fluid stops using it.
            headless.painter()->GetStrokeSession()->DropFluidUndoRecorder();
            headless.painter()->mArtwork.mpFluid.reset();
            engine.reset();
        });
        Settings settings;
        settings.remove("recent");
        settings.remove("open_save_file_path");
        settings.BeginGroup("general");
        settings.remove("jpeg_quality");
        settings.endGroup();
    }

    QString Path(QString const& name) const { return dir.path() + "/" + name; }

    // Saves and waits until the worker has announced its end.
    void Save(QString const& name, bool iterative = false)
    {
        int const before = ends;
        saver->SaveFile(name, [this] { ++saves; }, iterative);
        ASSERT_TRUE(process_events_until([&] { return ends > before; }, kWaitMs));
        // A second announcement would have arrived by now.
        QCoreApplication::processEvents();
        headless.Run([] {});
        QCoreApplication::processEvents();
    }

    Painter& painter() { return *headless.painter(); }
};

QImage expected_picture()
{
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.setPixel(x, y, qRgba(x * 6, y * 8, 100, 255));
    return picture;
}

QString pngcheck(QString const& path)
{
    QProcess process;
    process.start("pngcheck", {"-v", path});
    if (!process.waitForFinished(10000))
        return "<pngcheck did not finish>";
    return QString::fromUtf8(process.readAllStandardOutput()) + QString::number(process.exitCode());
}

TEST(ArtworkSaver, SavesTheArtworkFormatThenPngAndJpegAsTheResolutionAndQualitySay)
{
    SaverRig rig;
    rig.headless.Run([&] { rig.painter().SetIsSaved(false); });

    QString const vel = rig.Path("sea.vel");
    rig.Save(vel);
    EXPECT_EQ(read_file(vel).left(2), QByteArray("PK"));
    EXPECT_TRUE(rig.painter().mIsSaved);
    EXPECT_TRUE(rig.painter().mIsSavedInArtworkFormat);
    EXPECT_EQ(rig.names.GetCurrentFilename(), vel);
    EXPECT_EQ(rig.saves, 1);

    // A picture while the current file is the artwork: the name stays.
    QString const png = rig.Path("sea.png");
    rig.Save(png);
    EXPECT_EQ(rig.names.GetCurrentFilename(), vel);
    QImage const read = QImage(png).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read, expected_picture());
    // 72 dots per inch.
    EXPECT_EQ(read.dotsPerMeterX(), 2834);
    EXPECT_EQ(read.dotsPerMeterY(), 2834);
    QString const check = pngcheck(png);
    EXPECT_TRUE(check.contains("2834x2834 pixels/meter")) << check.toStdString();
    EXPECT_TRUE(check.endsWith("0")) << check.toStdString();

    // 300 dots per inch: 11811.
    rig.headless.Run([&] { rig.painter().GetCanvas()->mDpi = 300.0f; });
    rig.Save(png);
    EXPECT_EQ(QImage(png).dotsPerMeterX(), 11811);
    EXPECT_TRUE(pngcheck(png).contains("11811x11811 pixels/meter"));

    // JPEG at the quality of "general/jpeg_quality", 99 when unset: the file
    // is what the JPEG writer makes of the picture at that quality.
    auto encoded = [](int quality) {
        QImage picture = expected_picture();
        picture.setDotsPerMeterX(11811);
        picture.setDotsPerMeterY(11811);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(quality);
        writer.write(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        return buffer.data();
    };
    QString const jpg = rig.Path("sea.jpg");
    rig.Save(jpg);
    ASSERT_NE(encoded(99), encoded(50));
    EXPECT_EQ(read_file(jpg), encoded(99));
    {
        Settings settings;
        settings.BeginGroup("general");
        settings.setValue("jpeg_quality", 50);
        settings.endGroup();
    }
    rig.Save(jpg);
    EXPECT_EQ(read_file(jpg), encoded(50));
    QImage const jpeg(jpg);
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_EQ(jpeg.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(rig.saves, 5);
    EXPECT_EQ(rig.names.GetCurrentFilename(), vel);
}

TEST(ArtworkSaver, EveryPictureFormatOfTheSaveAsDialogRoundTripsThePicture)
{
    SaverRig rig;
    QFileDialog* const dialog = rig.names.GetSaveAsDialog();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QStringList const filters = dialog->nameFilters();
    // The formats a painter is offered; each needs its writer installed.
    for (char const* offered : {"PNG Image (*.png)", "JPEG Image (*.jpg)", "BMP Image (*.bmp)", "TIFF Image (*.tif)"})
        EXPECT_TRUE(filters.contains(offered)) << offered << " is missing: is its image plugin installed?";
    int pictures = 0;
    for (QString const& filter : filters) {
        QString const suffix = artwork_file_names::SuffixFromNameFilter(filter);
        if (suffix == "vel")
            continue;
        SCOPED_TRACE(filter.toStdString());
        ++pictures;
        int const before = rig.ends;
        // Chosen by the filter alone, as a painter who types no suffix does.
        dialog->selectNameFilter(filter);
        dialog->selectFile(rig.Path("every"));
        rig.saver->SaveDialogAccepted(dialog, "open_save_file_path");
        ASSERT_TRUE(process_events_until([&] { return rig.ends > before; }, kWaitMs));
        QString const file = rig.Path("every." + suffix);
        QImageReader reader(file);
        QImage const read = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
        ASSERT_EQ(read.size(), QSize(kWidth, kHeight));
        // JPEG keeps the picture only near enough.
        int const tolerance = suffix == "jpg" ? 12 : 0;
        QImage const expected = expected_picture();
        int worst = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                QRgb const a = read.pixel(x, y), b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_LE(worst, tolerance);
    }
    EXPECT_EQ(pictures, filters.size() - 1);
}

TEST(ArtworkSaver, AFailedPictureSaveSaysWhy)
{
    SaverRig rig;
    struct Row
    {
        char const* name;
        char const* cause; // empty: any reason the system gives
    };
    for (Row const& row : {
             Row{"picture.xyz", "Unsupported image format"},
             Row{"no-such-folder/picture.png", ""},
         }) {
        SCOPED_TRACE(row.name);
        MessageCapture messages;
        QString const path = QFileInfo(rig.Path(row.name)).absoluteFilePath();
        rig.Save(path);
        ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
        QString const text = messages.Messages()[0].text;
        QString const start = QString("Unable to save the file into '%1'.\n\nError: ").arg(path);
        ASSERT_TRUE(text.startsWith(start)) << text.toStdString();
        QString const cause = text.mid(start.size());
        EXPECT_FALSE(cause.trimmed().isEmpty());
        if (*row.cause)
            EXPECT_EQ(cause, row.cause);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// Long undo steps or a big picture being opened keep the painter thread busy
// for seconds; the Save as dialog and the queueing of a save must not wait
// for it.
TEST(ArtworkSaver, SaveAsDialogAppearsWhileThePainterIsBusy)
{
    SaverRig rig(false);
    rig.headless.Run([&] {
        // The pattern on an opaque layer, so that the running painter's
        // passes composite the same picture the test expects.
        LayerManager* const layers = rig.painter().GetLayerManager();
        Image* const image = layers->AddNewLayerBitmap(ColorA8(0, 0, 0, 0))->mpImage;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image->mpPixels[y * kWidth + x] = ColorA8(100, y * 8, x * 6, 255);
        image->Update(BoundingBox<int>(0, 0, kWidth - 1, kHeight - 1));
        layers->DrawLayersOnCanvas(rig.painter().GetCanvas()->GetBBox(), nullptr);
        rig.painter().CreateUpdateTimer();
        rig.painter().StartPeriodicUpdate();
    });
    // Busy until the test lets it go (or a safety deadline passes).
    std::atomic<bool> release{false}, busy{false};
    auto occupy = [&] {
        rig.painter().Exec([&] {
            busy = true;
            for (int i = 0; i < 400 && !release; ++i)
                QThread::msleep(50);
            busy = false;
        }, "");
        ASSERT_TRUE(process_events_until([&] { return busy.load(); }, kWaitMs));
    };
    occupy();
    QFileDialog* const dialog = rig.names.GetSaveAsDialog();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    bool shownWhileBusy = false;
    QTimer::singleShot(0, [&] {
        shownWhileBusy = dialog->isVisible() && busy;
        dialog->selectFile(rig.Path("busy.png"));
        static_cast<QDialog*>(dialog)->accept();
    });
    rig.saver->SaveFileAs();
    // The accepted save was queued without waiting for the painter either.
    EXPECT_TRUE(busy);
    EXPECT_TRUE(shownWhileBusy);
    release = true;
    ASSERT_TRUE(process_events_until([&] { return rig.ends == 1; }, kWaitMs));
    EXPECT_EQ(QImage(rig.Path("busy.png")).convertToFormat(QImage::Format_ARGB32), expected_picture());

    // Save to the current file: queued at once, written once the painter is free.
    release = false;
    occupy();
    rig.saver->SaveFile(rig.Path("busy.png"));
    EXPECT_TRUE(busy);
    release = true;
    ASSERT_TRUE(process_events_until([&] { return rig.ends == 2; }, kWaitMs));
    rig.headless.Run([&] { rig.painter().StopPeriodicUpdate(); });
}

// A picture filling a wet layer to the sheet's edge (an import does that):
// the saved picture's outermost pixels came out lit against the empty frame
// around the sheet, 30 to 40 levels off the picture.
TEST(ArtworkSaver, ASavedPictureHasNoRimOfItsOwn)
{
    SaverRig rig;
    rig.headless.Run([&] {
        Painter& painter = rig.painter();
        LayerManager* const layers = painter.GetLayerManager();
        auto* const wet = dynamic_cast<LayerFluid*>(layers->GetCurrentLayer());
        ASSERT_NE(wet, nullptr);
        wet->mpImage->Fill(ColorA8(32, 64, 208, 255));
        wet->SetMidAFromImageAlpha();
        painter.GetFluid()->mParams.mPaperVisible = false;
        rig.engine->LoadFromLayerFluid(wet, layers);
        layers->AddDrawnOnCanvasCallback([&painter](Canvas* canvas, int position, BoundingBox<int> const& box,
                                                    ImageOneFrame_PixelsIndicesIterator const* pixels) {
            painter.GetFluid()->DrawLayerOnCanvas(canvas, position, box, pixels);
        });
        layers->RedrawCanvas();
    });
    QString const png = rig.Path("rim.png");
    rig.Save(png);
    QImage const read = QImage(png).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), QSize(kWidth, kHeight));
    QRgb const inside = read.pixel(kWidth / 2, kHeight / 2);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += read.pixel(x, y) != inside;
    EXPECT_EQ(differing, 0) << "inside " << qRed(inside) << "," << qGreen(inside) << "," << qBlue(inside)
                            << "; corner " << qRed(read.pixel(0, 0)) << "," << qGreen(read.pixel(0, 0)) << ","
                            << qBlue(read.pixel(0, 0)) << "; right edge " << qRed(read.pixel(kWidth - 1, 5));
}

// While the transform frame is open its layer is left out of the canvas and
// a preview stands in for it on screen; a save writes the layer as it stands.
TEST(ArtworkSaver, ASaveDuringATransformWritesTheLayerNotAnEmptyPlaceAndLeavesThePreviewOpen)
{
    struct Case
    {
        char const* what;
        bool current;
    };
    Case const cases[] = {{"the transformed layer current", true}, {"another layer current", false}};
    ColorA8 const red(0, 0, 255, 255);
    QRgb const white = qRgba(255, 255, 255, 255);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        SaverRig rig(false);
        Layer* moved = nullptr;
        auto canvasAt = [&](int x, int y) {
            ColorA8 const p = rig.painter().GetCanvas()->GetImage()->mpPixels[y * kWidth + x];
            return qRgba(p.r, p.g, p.b, p.a);
        };
        rig.headless.Run([&] {
            LayerManager* const layers = rig.painter().GetLayerManager();
            auto* const top = layers->AddNewLayerBitmap(ColorA8(0, 0, 0, 0));
            Image* const image = top->mpImage;
            for (int y = 5; y < 15; ++y)
                for (int x = 10; x < 20; ++x)
                    image->mpPixels[y * kWidth + x] = red;
            image->Update(BoundingBox<int>(0, 0, kWidth - 1, kHeight - 1));
            layers->SelectLayer(top->GetId(), true);
            if (!c.current)
                layers->SelectLayerAt(1, true);
            // What opening the transform frame does to the canvas.
            top->SetDoRender(false);
            layers->DrawLayersOnCanvas(rig.painter().GetCanvas()->GetBBox(), nullptr);
            moved = top;
        });
        ASSERT_EQ(canvasAt(12, 8), white);

        QString const png = rig.Path("during.png");
        rig.Save(png);
        QImage const read = QImage(png).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.pixel(12, 8), qRgba(255, 0, 0, 255));
        EXPECT_EQ(read.pixel(19, 14), qRgba(255, 0, 0, 255));
        EXPECT_EQ(read.pixel(30, 25), white);
        // The frame is still open: the layer stays out of the canvas.
        rig.headless.Run([&] {
            EXPECT_FALSE(moved->mDoRender);
            EXPECT_EQ(canvasAt(12, 8), white);
        });
    }
}

TEST(ArtworkSaver, EndOfProcessingIsAnnouncedOncePerSave)
{
    SaverRig rig;
    MessageCapture messages;
    rig.Save(rig.Path("a.vel"));
    EXPECT_EQ(rig.starts, 1);
    EXPECT_EQ(rig.ends, 1);
    rig.Save(rig.Path("no-such-folder/a.png"));
    ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
    EXPECT_EQ(rig.starts, 2);
    EXPECT_EQ(rig.ends, 2);
}

TEST(ArtworkSaver, AFailingPictureWriteKeepsTheOldFileAndSaysSo)
{
    SaverRig rig;
    MessageCapture messages;
    QString const png = rig.Path("kept.png");
    write_file(png, "the old file");
    rig.names.SetCurrentFilename(png);
    rig.headless.Run([&] { rig.painter().SetIsSaved(false); });
    QStringList asked;
    rig.saver->SetBeforeReplace([&asked](QString const& target) {
        asked << target;
        return false;
    });

    rig.Save(png);
    ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
    EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Critical);
    EXPECT_EQ(messages.Messages()[0].text,
              QString("Unable to save the file into '%1'.").arg(QFileInfo(png).absoluteFilePath()));
    EXPECT_EQ(asked, QStringList{png});
    EXPECT_EQ(read_file(png), QByteArray("the old file"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"kept.png", "paper.png"}));
    EXPECT_FALSE(rig.painter().mIsSaved);
    EXPECT_EQ(rig.saves, 0);
    EXPECT_EQ(rig.ends, 1);
    EXPECT_TRUE(rig.window.windowTitle().contains("kept.png*"));
}

TEST(ArtworkSaver, AFailingArtworkWriteKeepsTheOldFileAndGivesTheWritersError)
{
    SaverRig rig;
    MessageCapture messages;
    QString const vel = rig.Path("kept.vel");
    write_file(vel, "the old artwork");
    rig.headless.Run([&] {
        set_paper(rig.painter().GetFluid()->mParams, "/nonexistent/paper.png");
        rig.painter().SetIsSaved(false);
    });
    rig.Save(vel);
    ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
    EXPECT_EQ(messages.Messages()[0].text,
              QString("Unable to save the file into '%1'.\n\nError: Can not open the paper file.")
                  .arg(QFileInfo(vel).absoluteFilePath()));
    EXPECT_EQ(read_file(vel), QByteArray("the old artwork"));
    EXPECT_FALSE(rig.painter().mIsSaved);
    EXPECT_TRUE(rig.names.GetCurrentFilename().isEmpty());
    EXPECT_EQ(rig.saves, 0);
}

TEST(ArtworkSaver, APictureIntoAReadOnlyFolderKeepsTheOldFile)
{
    SaverRig rig;
    MessageCapture messages;
    QString const folder = rig.Path("locked");
    QDir().mkpath(folder);
    QString const png = folder + "/kept.png";
    write_file(png, "the old file");
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        UnprivilegedScope const unprivileged(rig.dir.path());
        rig.Save(png);
        EXPECT_TRUE(messages.WaitFor(1, kWaitMs));
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_TRUE(messages.Messages()[0].text.startsWith(
        QString("Unable to save the file into '%1'.\n\nError: ").arg(png)))
        << messages.Messages()[0].text.toStdString();
    EXPECT_EQ(read_file(png), QByteArray("the old file"));
}

TEST(ArtworkSaver, IterativeSavesNumberTheFilesAndFollowTheLatest)
{
    SaverRig rig;
    QString const vel = rig.Path("sea.vel");
    rig.Save(vel);
    rig.saver->SaveFileIterative();
    ASSERT_TRUE(process_events_until([&] { return rig.ends == 2; }, kWaitMs));
    EXPECT_TRUE(QFileInfo::exists(rig.Path("sea_1.vel")));
    EXPECT_EQ(rig.names.GetCurrentFilename(), rig.Path("sea_1.vel"));
    rig.saver->SaveFileIterative();
    ASSERT_TRUE(process_events_until([&] { return rig.ends == 3; }, kWaitMs));
    EXPECT_TRUE(QFileInfo::exists(rig.Path("sea_2.vel")));
    EXPECT_EQ(rig.names.GetCurrentFilename(), rig.Path("sea_2.vel"));
    QCoreApplication::processEvents();
    Settings settings;
    settings.BeginGroup("recent");
    EXPECT_EQ(settings.GetValue("fileList").toStringList().front(), rig.Path("sea_2.vel"));
}

TEST(ArtworkSaver, SaveWithoutAFileAsksForANameAndTakesTheFiltersSuffix)
{
    SaverRig rig;
    rig.headless.Run([&] { rig.painter().SetIsSaved(false); });
    QFileDialog* const dialog = rig.names.GetSaveAsDialog();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QTimer::singleShot(0, [&] {
        dialog->selectNameFilter("JPEG Image (*.jpg)");
        dialog->selectFile(rig.Path("sea"));
        static_cast<QDialog*>(dialog)->accept();
    });
    rig.saver->SaveFile();
    ASSERT_TRUE(process_events_until([&] { return rig.ends == 1; }, kWaitMs));
    EXPECT_FALSE(QImage(rig.Path("sea.jpg")).isNull());
    // A picture of an artwork saved in no file yet becomes the current file.
    EXPECT_EQ(rig.names.GetCurrentFilename(), rig.Path("sea.jpg"));

    // Cancelled: nothing is written and the callback does not run.
    bool called = false;
    QTimer::singleShot(0, [&] { dialog->reject(); });
    rig.saver->SaveFileAs([&called] { called = true; });
    rig.headless.Run([] {});
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(rig.ends, 1);
}

TEST(ArtworkSaver, SaveOverwritesAOneLayerPictureAndAsksOnceThereAreMoreLayers)
{
    for (bool const twoLayers : {false, true}) {
        SaverRig rig(twoLayers);
        rig.headless.Run([&] { rig.painter().SetIsSaved(false); });
        QString const png = rig.Path("one.png");
        rig.Save(png);
        // Opened or saved as a picture: the picture is the current file.
        EXPECT_EQ(rig.names.GetCurrentFilename(), png);
        write_file(png, "before");
        // Answers the dialog when it is shown.
        bool asked = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (rig.names.GetSaveAsDialog()->isVisible()) {
                asked = true;
                rig.names.GetSaveAsDialog()->reject();
            }
        });
        answer.start(0);
        rig.saver->SaveFile();
        answer.stop();
        rig.headless.Run([] {});
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, twoLayers);
        // One layer: overwritten in place, flattened.
        EXPECT_EQ(QImage(png).isNull(), twoLayers);
    }
}

TEST(ArtworkSaver, AnAcceptedExportRemembersItsSuffixForTheNextProposal)
{
    SaverRig rig;
    QFileDialog exportDialog;
    exportDialog.setNameFilters({"PNG Image (*.png)", "JPEG Image (*.jpg)"});
    rig.names.SetExportDialogs(&exportDialog, nullptr);
    QString const vel = rig.Path("sea.vel");
    rig.Save(vel);
    // No export yet: the artwork's base name alone.
    EXPECT_TRUE(exportDialog.selectedFiles().value(0).endsWith("/sea"));

    QString const exports = rig.Path("exports");
    QDir().mkpath(exports);
    exportDialog.setDirectory(exports);
    exportDialog.selectFile(exports + "/picture.jpg");
    rig.saver->SaveDialogAccepted(&exportDialog, "export_file_path");
    ASSERT_TRUE(process_events_until([&] { return rig.ends == 2; }, kWaitMs));
    EXPECT_FALSE(QImage(exports + "/picture.jpg").isNull());
    {
        Settings settings;
        EXPECT_EQ(settings.GetValue("export_file_path").toString(), exports);
        settings.remove("export_file_path");
    }
    // The artwork stays the current file; the next proposal takes the suffix.
    EXPECT_EQ(rig.names.GetCurrentFilename(), vel);
    rig.names.SetCurrentFilename(vel);
    EXPECT_TRUE(exportDialog.selectedFiles().value(0).endsWith("/sea.jpg"));
    EXPECT_EQ(exportDialog.selectedNameFilter(), "JPEG Image (*.jpg)");
}

TEST(ArtworkSaver, DotsPerMeterFollowTheResolution)
{
    EXPECT_EQ(dots_per_meter(72.0f), 2834);
    EXPECT_EQ(dots_per_meter(300.0f), 11811);
    EXPECT_EQ(dots_per_meter(96.0f), 3779);
}

} // namespace
