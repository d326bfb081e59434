#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QImageWriter>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

#include "common/painter/painter_rig.h"
#include "common/qt/main_window/artwork_file_names.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

using namespace artwork_file_names;

void clear_recent()
{
    Settings settings;
    settings.remove("recent");
}

TEST(ArtworkFileNames, IterativeNamesCountOnFromTheLastNumberAndSkipTakenNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const d = dir.path() + "/";
    for (char const* name : {"sea.vel", "sea_7.vel", "sea_07.vel", "a.b.vel", "lake_8.vel", "lake_9.vel", "x_.vel"})
        write_file(d + name, "x");

    struct Row
    {
        char const* name;
        char const* expected;
    };
    for (Row const row : {
             Row{"sea.vel", "sea_1.vel"},
             Row{"sea_7.vel", "sea_8.vel"},
             Row{"sea_07.vel", "sea_8.vel"},
             Row{"a.b.vel", "a_1.b.vel"},
             // Taken names are skipped.
             Row{"lake_8.vel", "lake_10.vel"},
             // An empty last part is no number.
             Row{"x_.vel", "x__1.vel"},
             // A free name is kept as it is.
             Row{"free.vel", "free.vel"},
         }) {
        EXPECT_EQ(MakeIterativeFileName(d + row.name), d + row.expected) << row.name;
    }
    // sea_8 taken: sea_7 goes on to sea_9.
    write_file(d + "sea_8.vel", "x");
    EXPECT_EQ(MakeIterativeFileName(d + "sea_7.vel"), d + "sea_9.vel");
}

TEST(ArtworkFileNames, LosslessFormatsTable)
{
    struct Row
    {
        char const* suffix;
        int layers;
        int border;
        int type;
        bool lossless;
    };
    int const bitmap = LayerType::BITMAP, fluid = LayerType::FLUID;
    for (Row const row : {
             Row{"vel", 5, 10, fluid, true},
             Row{"vel", 1, 0, bitmap, true},
             Row{"png", 1, 0, bitmap, true},
             Row{"tga", 1, 0, bitmap, true},
             Row{"png", 2, 0, bitmap, false},
             Row{"png", 1, 3, bitmap, false},
             Row{"png", 1, 0, fluid, false},
             Row{"jpg", 1, 0, bitmap, false},
             Row{"bmp", 1, 0, bitmap, false},
             Row{"tif", 1, 0, bitmap, false},
             // Suffixes arrive lower-cased; other cases are no match.
             Row{"PNG", 1, 0, bitmap, false},
             Row{"VEL", 1, 0, bitmap, false},
         }) {
        EXPECT_EQ(IsLosslessFormat(row.suffix, row.layers, row.border, row.type), row.lossless)
            << row.suffix << " " << row.layers << " " << row.border << " " << row.type;
    }
}

TEST(ArtworkFileNames, NameFiltersAndTheirSuffixes)
{
    QStringList const filters = {"Vellora Files (*.vel)", "PNG Image (*.png)", "JPEG Image (*.jpg)",
                                 "BMP Image (*.bmp)", "TIFF Image (*.tif)"};
    EXPECT_EQ(FindNameFilterForSuffix(filters, "png"), 1);
    EXPECT_EQ(FindNameFilterForSuffix(filters, "vel"), 0);
    EXPECT_EQ(FindNameFilterForSuffix(filters, "jpeg"), -1);
    // Typed text is no pattern: "." matches only a dot.
    EXPECT_EQ(FindNameFilterForSuffix(filters, "p.g"), -1);
    EXPECT_EQ(FindNameFilterForSuffix({"All (*.vel *.png)"}, "png"), 0);

    EXPECT_EQ(SuffixFromNameFilter("PNG Image (*.png)"), "png");
    EXPECT_EQ(SuffixFromNameFilter("All supported formats (*.vel *.png)"), "vel");
    EXPECT_EQ(SuffixFromNameFilter("Anything (*)"), "");

    QFileDialog dialog;
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[2]);
    SelectNameFilterForSuffix(&dialog, "png");
    EXPECT_EQ(dialog.selectedNameFilter(), filters[1]);
    SelectNameFilterForSuffix(&dialog, "jpeg");
    EXPECT_EQ(dialog.selectedNameFilter(), filters[1]);
}

TEST(ArtworkFileNames, TitleShowsTheFileTheUnsavedMarkAndTheSize)
{
    QString const app = QGuiApplication::applicationDisplayName();
    EXPECT_EQ(MakeWindowTitle("/Users/a/sea.vel", true, false, "2000 x 1500 pixels"),
              app + " | sea.vel* | 2000 x 1500 pixels");
    EXPECT_EQ(MakeWindowTitle("/Users/a/sea.vel", true, true, "2000 x 1500 pixels"),
              app + " | sea.vel | 2000 x 1500 pixels");
    EXPECT_EQ(MakeWindowTitle("", true, true, ""), app + " | VelloraArtwork.vel");
    // Before the painter core exists: the application name alone.
    EXPECT_EQ(MakeWindowTitle("/Users/a/sea.vel", false, false, "2000 x 1500 pixels"), app);

    EXPECT_EQ(MakeExportName("", "png"), "VelloraArtwork");
    EXPECT_EQ(MakeExportName("/a/sea.vel", "png"), "sea.png");
    EXPECT_EQ(MakeExportName("/a/sea.vel", ""), "sea");
    EXPECT_EQ(MakeExportName("/a/sea.jpg", "png"), "sea.jpg");
}

TEST(RecentFiles, CappedMovedToTheFrontAndCaseSensitive)
{
    clear_recent();
    for (int i = 0; i < 16; ++i)
        recent_files::Add(QString("/f/%1.vel").arg(i));
    QStringList list = recent_files::Stored();
    ASSERT_EQ(list.size(), 15);
    EXPECT_EQ(list.front(), "/f/15.vel");
    // The oldest dropped out.
    EXPECT_FALSE(list.contains("/f/0.vel"));
    EXPECT_EQ(list.back(), "/f/1.vel");

    recent_files::Add("/f/5.vel");
    list = recent_files::Stored();
    EXPECT_EQ(list.size(), 15);
    EXPECT_EQ(list.front(), "/f/5.vel");
    EXPECT_EQ(list.count("/f/5.vel"), 1);

    recent_files::Add("/F/5.vel");
    list = recent_files::Stored();
    EXPECT_EQ(list.front(), "/F/5.vel");
    EXPECT_EQ(list.count("/f/5.vel"), 1);
    clear_recent();
}

TEST(RecentFiles, MenuShowsAtMostFifteenOfALongerStoredList)
{
    QStringList stored;
    for (int i = 0; i < 20; ++i)
        stored << QString("/pictures/p%1.png").arg(i);
    {
        Settings settings;
        settings.BeginGroup("recent");
        settings.setValue("fileList", stored);
        settings.endGroup();
    }
    std::vector<std::unique_ptr<QAction>> owned;
    std::vector<QAction*> actions;
    for (int i = 0; i < 15; ++i) {
        owned.push_back(std::make_unique<QAction>(nullptr));
        owned.back()->setVisible(false);
        actions.push_back(owned.back().get());
    }
    recent_files::FillActions(actions);
    EXPECT_EQ(actions[0]->text(), "&1 p0.png");
    EXPECT_EQ(actions[14]->text(), "&15 p14.png");
    EXPECT_EQ(actions[14]->data().toString(), "/pictures/p14.png");
    for (QAction* action : actions)
        EXPECT_TRUE(action->isVisible());
    // Reading does not trim what is stored.
    EXPECT_EQ(recent_files::Stored().size(), 20);

    // Two entries: the rest are hidden again.
    {
        Settings settings;
        settings.BeginGroup("recent");
        settings.setValue("fileList", QStringList{"/a/1.vel", "/a/2.vel"});
        settings.endGroup();
    }
    recent_files::FillActions(actions);
    EXPECT_TRUE(actions[1]->isVisible());
    EXPECT_FALSE(actions[2]->isVisible());
    EXPECT_FALSE(actions[14]->isVisible());
    clear_recent();
}

TEST(RecentFiles, ADeletedFileDropsOutWhenOpened)
{
    clear_recent();
    QTemporaryDir dir;
    QString const kept = dir.path() + "/kept.vel", gone = dir.path() + "/gone.vel";
    write_file(kept, "x");
    write_file(gone, "x");
    recent_files::Add(gone);
    recent_files::Add(kept);
    QFile::remove(gone);
    EXPECT_TRUE(recent_files::KeepIfExists(kept));
    EXPECT_FALSE(recent_files::KeepIfExists(gone));
    EXPECT_EQ(recent_files::Stored(), QStringList{kept});
    clear_recent();
}

TEST(ArtworkFileNames, CurrentFileFeedsTheTitleTheRecentMenuAndTheSaveAsDialog)
{
    clear_recent();
    QWidget window;
    TestPainter painter;
    install_core(painter, 200, 100);
    ArtworkFileNames names(&window, &painter);
    names.CreateFileDialogs();
    std::vector<std::unique_ptr<QAction>> owned;
    std::vector<QAction*> actions;
    for (int i = 0; i < 15; ++i) {
        owned.push_back(std::make_unique<QAction>(nullptr));
        actions.push_back(owned.back().get());
    }
    names.SetRecentFileActions(actions);
    QString const app = QGuiApplication::applicationDisplayName();

    // A new artwork: nothing recorded.
    names.SetCurrentFilename("");
    EXPECT_EQ(window.windowTitle(), app + " | VelloraArtwork.vel | 200 x 100 pixels");
    EXPECT_TRUE(recent_files::Stored().isEmpty());

    names.SetCurrentFilename("/art/sea.vel");
    EXPECT_EQ(window.windowTitle(), app + " | sea.vel | 200 x 100 pixels");
    EXPECT_EQ(recent_files::Stored(), QStringList{"/art/sea.vel"});
    EXPECT_EQ(actions[0]->text(), "&1 sea.vel");
    EXPECT_TRUE(actions[0]->isVisible());
    EXPECT_EQ(names.GetSaveAsDialog()->selectedNameFilter(), "Vellora Files (*.vel)");

    // The unsaved mark comes and goes with the painter's flag alone.
    QObject::connect(&painter, &Painter::SavedStateChanged, &names, &ArtworkFileNames::OnSavedStateChanged);
    painter.SetIsSaved(false);
    EXPECT_EQ(window.windowTitle(), app + " | sea.vel* | 200 x 100 pixels");
    painter.SetIsSaved(true);
    EXPECT_EQ(window.windowTitle(), app + " | sea.vel | 200 x 100 pixels");

    names.SetCurrentFilename("/art/sea.png");
    EXPECT_EQ(names.GetSaveAsDialog()->selectedNameFilter(), "PNG Image (*.png)");
    EXPECT_EQ(recent_files::Stored(), (QStringList{"/art/sea.png", "/art/sea.vel"}));

    // From another thread the work lands on the GUI thread.
    std::thread worker([&names] { names.SetCurrentFilename("/art/lake.vel"); });
    worker.join();
    EXPECT_EQ(names.GetCurrentFilename(), "/art/lake.vel");
    ASSERT_TRUE(process_events_until([&] { return window.windowTitle().contains("lake.vel"); }, 60000));
    EXPECT_EQ(recent_files::Stored().front(), "/art/lake.vel");
    clear_recent();
}

// A save on the painter thread sets the new name while the GUI thread runs
// the refresh its saved flag asked for: the refresh must not store the name
// it read a moment before, or the artwork loses its file name.
TEST(ArtworkFileNames, ASavedStateRefreshNeverPutsBackANameASaveReplaced)
{
    clear_recent();
    QWidget window;
    auto const name = [](int k) { return QString("/art/sea_%1.vel").arg(k); };
    std::atomic<int> lost{0};
    {
        ArtworkFileNames names(&window, nullptr);
        std::atomic<bool> refreshed{false};
        std::atomic<int> saves{0};
        std::thread painterThread([&] {
            while (!refreshed) {
                QString const saved = name(++saves);
                names.SetCurrentFilename(saved);
                // Looks again a while: a refresh that stores what it read
                // before this save shows here.
                for (int i = 0; i < 50; ++i) {
                    if (names.GetCurrentFilename() != saved) {
                        ++lost;
                        break;
                    }
                }
            }
        });
        while (saves == 0)
            std::this_thread::yield();
        for (int i = 0; i < 300; ++i)
            names.OnSavedStateChanged();
        refreshed = true;
        painterThread.join();
        EXPECT_EQ(names.GetCurrentFilename(), name(saves.load()));
    }
    // The refreshes still queued for the names find them gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(lost, 0);
    clear_recent();
}

TEST(ArtworkFileNames, SaveAsOffersOnlyThePictureFormatsQtCanWrite)
{
    QString const own = "Vellora Files (*.vel)";
    struct Row
    {
        QList<QByteArray> writable;
        QStringList filters;
    };
    for (Row const& row : {
             Row{{"bmp", "jpeg", "jpg", "png", "tif", "tiff"},
                 {own, "PNG Image (*.png)", "JPEG Image (*.jpg)", "BMP Image (*.bmp)", "TIFF Image (*.tif)"}},
             // Without the TIFF plugin (or only its other name) no TIFF entry.
             Row{{"bmp", "jpeg", "jpg", "png"}, {own, "PNG Image (*.png)", "JPEG Image (*.jpg)", "BMP Image (*.bmp)"}},
             Row{{"bmp", "png", "tiff"}, {own, "PNG Image (*.png)", "BMP Image (*.bmp)"}},
             Row{{"gif", "webp"}, {own}},
             Row{{}, {own}},
         }) {
        EXPECT_EQ(SaveAsNameFilters(row.writable), row.filters) << row.writable.join(' ').toStdString();
    }
    // The dialog follows the running Qt's writers.
    QWidget window;
    ArtworkFileNames names(&window, nullptr);
    names.CreateFileDialogs();
    EXPECT_EQ(names.GetSaveAsDialog()->nameFilters(), SaveAsNameFilters(QImageWriter::supportedImageFormats()));
}

TEST(ArtworkFileNames, DialogsHaveTheirCaptionsFiltersAndStartFolders)
{
    QTemporaryDir dir;
    {
        Settings settings;
        settings.setValue("open_save_file_path", dir.path());
    }
    QWidget window;
    ArtworkFileNames names(&window, nullptr);
    names.CreateFileDialogs();
    QFileDialog* const open = names.GetOpenDialog();
    EXPECT_EQ(open->windowTitle(), "Open");
    EXPECT_EQ(open->nameFilters(), (QStringList{"All supported formats (*.vel *.png *.jpg *.bmp *.tif)",
                                                "Vellora Files (*.vel)", "Image Files (*.png *.jpg *.bmp *.tif)"}));
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->defaultSuffix(), "vel");
    EXPECT_EQ(names.GetImportDialog()->windowTitle(), "Import");
    EXPECT_EQ(names.GetImportDialog()->defaultSuffix(), "png");
    QFileDialog* const saveAs = names.GetSaveAsDialog();
    EXPECT_EQ(saveAs->windowTitle(), "Save as");
    EXPECT_EQ(saveAs->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(saveAs->nameFilters().size(), 5);
    EXPECT_EQ(saveAs->parent(), &window);
    for (QFileDialog* dialog : {open, names.GetImportDialog(), saveAs})
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    Settings settings;
    settings.remove("open_save_file_path");
}

} // namespace
