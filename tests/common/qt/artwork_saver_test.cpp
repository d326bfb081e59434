#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <unistd.h>

#include "common/painter/headless_painter.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/memory_pool.h"
#include "common/qt/artwork_file_names.h"
#include "common/qt/artwork_saver.h"
#include "message_capture.h"
#include "settings/settings.h"
#include "test_support.h"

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
            headless.painter()->mpFluidUndoRecorder.reset();
            headless.painter()->mpFluid.reset();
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
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not stop root; the injected failure covers this path";
    SaverRig rig;
    MessageCapture messages;
    QString const folder = rig.Path("locked");
    QDir().mkpath(folder);
    QString const png = folder + "/kept.png";
    write_file(png, "the old file");
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    rig.Save(png);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
    EXPECT_EQ(messages.Messages()[0].text, QString("Unable to save the file into '%1'.").arg(png));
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
