#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "common/painter/artwork_memory.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/qt/main_window/artwork_file_names.h"
#include "common/qt/dialogs/dialog_new_artwork.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/toolkit/list_widget.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/core/critical_error.h"
#include "crafted_png.h"
#include "dialogs/dialog_answers.h"
#include "fileformats/artwork_file_support.h"
#include "fileformats/auto_saver.h"
#include "fileformats/file_format_aquarelle.h"
#include "common/qt/main_window_rig.h"
#include "message_capture.h"
#include "settings/application_info.h"
#include "test_support.h"

namespace {

// Generous: the machine running the tests may be busy.
constexpr int kWaitMs = 120000;

// A painter whose artwork set-up runs out of memory above a number of
// pixels, after leaving its mark on the layers as a half-done set-up would.
class ShortOfMemoryPainter : public PainterAquarelle
{
public:
    explicit ShortOfMemoryPainter(float maxPixels) : mMaxPixels(maxPixels) {}

    void SetupNewArtwork(float width, float height, std::function<void()> fill, bool keepLayers) override
    {
        if (width * height > mMaxPixels) {
            if (LayerManager* const layers = GetLayerManager())
                for (int i = 0; i < layers->GetLayersCount(); ++i)
                    layers->GetLayerAt(i)->SetName("half-built");
            throw std::bad_alloc();
        }
        PainterAquarelle::SetupNewArtwork(width, height, std::move(fill), keepLayers);
    }

    float mMaxPixels;
};

PainterFactory short_of_memory(float maxPixels)
{
    return [maxPixels] { return new ShortOfMemoryPainter(maxPixels); };
}

// A painter that counts the artwork set-ups asked of it, and fails those of
// a large canvas rather than allocating it: a refused size must never get
// here, and if it does the test fails at once, not by exhausting the machine.
class CountingPainter : public PainterAquarelle
{
public:
    void SetupNewArtwork(float width, float height, std::function<void()> fill, bool keepLayers) override
    {
        ++mSetUps;
        if (width * height > 4e6f)
            throw std::bad_alloc();
        PainterAquarelle::SetupNewArtwork(width, height, std::move(fill), keepLayers);
    }

    std::atomic<int> mSetUps{0};
};

// The free memory a test pins for the size check: what the machine running
// it has free must not decide.
class PinnedFreeMemory
{
public:
    explicit PinnedFreeMemory(std::uint64_t gib)
    {
        sFree = gib << 30;
        mPrevious = ArtworkMemory::SetFreeMemorySource([] { return sFree.load(); });
    }
    ~PinnedFreeMemory() { ArtworkMemory::SetFreeMemorySource(mPrevious); }

private:
    static inline std::atomic<std::uint64_t> sFree{0};
    ArtworkMemory::FreeMemorySource mPrevious;
};

// The size check's cases, and the reason the open flow gives for each.
struct RefusedSize
{
    char const* what;
    float width, height;
    int border;
    QString reason;
};

// layers: those of the artwork the size is for.
std::vector<RefusedSize> refused_sizes(int layers)
{
    std::uint64_t const free = std::uint64_t(8) << 30;
    return {
        {"past the reader's pixels", 32768, 32768, 0, "The canvas is too large (32768 x 32768 pixels)."},
        {"past the reader's side", 99999, 99999, 0, "The canvas is too large (99999 x 99999 pixels)."},
        {"past the side with the boundary", 32000, 2000, 400, "The canvas is too large (32800 x 2800 pixels)."},
        {"past the free memory", 16384, 8192, 0, ArtworkMemory::Shortage(16384, 8192, layers, free)},
    };
}

// Reads the address space the process holds now, in bytes.
std::uint64_t address_space_in_use()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray const& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
    return 0;
}

// What the tests read of the open artwork.
struct Artwork
{
    int width = 0;
    int height = 0;
    int border = -1;
    float dpi = 0;
    int units = -1;
    int layers = 0;
    bool saved = false;
    bool savedInArtworkFormat = false;
    std::vector<std::string> names;
    std::vector<int> types;
};

Artwork artwork_of(WindowRig& rig)
{
    Artwork a;
    PainterAquarelle* const p = rig.canvas->painter();
    rig.canvas->Run([&] {
        Canvas* const canvas = p->GetCanvas();
        a.width = canvas->GetWidth();
        a.height = canvas->GetHeight();
        a.border = canvas->mBorder;
        a.dpi = canvas->mDpi;
        a.units = canvas->mUnits;
        LayerManager* const layers = p->GetLayerManager();
        a.layers = layers->GetLayersCount();
        for (int i = 0; i < a.layers; ++i) {
            a.names.push_back(layers->GetLayerAt(i)->GetName());
            a.types.push_back(layers->GetLayerAt(i)->GetType());
        }
        a.saved = p->mIsSaved;
        a.savedInArtworkFormat = p->mIsSavedInArtworkFormat;
    });
    return a;
}

// Lets the work posted so far run on the painter thread and its answers
// reach this thread.
void settle(WindowRig& rig)
{
    rig.canvas->Run([] {});
    QCoreApplication::processEvents();
    rig.canvas->Run([] {});
    QCoreApplication::processEvents();
}

// Counts the window's processing announcements, on whatever thread.
struct ProcessingCount
{
    explicit ProcessingCount(MainWindow& window)
    {
        QObject::connect(&window, &MainWindow::ProcessingStart, &window, [this] { ++starts; }, Qt::DirectConnection);
        QObject::connect(&window, &MainWindow::ProcessingEnd, &window, [this] { ++ends; }, Qt::DirectConnection);
    }
    std::atomic<int> starts{0};
    std::atomic<int> ends{0};
};

QAction* file_action(MainWindow& window, QString const& id)
{
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu())
            for (QAction* action : menu->menu()->actions())
                if (action->property("id").toString() == id)
                    return action;
    return nullptr;
}

// Presses the button of the modal dialog once it runs.
void press_when_modal(QDialogButtonBox::StandardButton which)
{
    QTimer::singleShot(0, [which] {
        auto* const dialog = qobject_cast<DialogNewArtworkBase*>(QApplication::activeModalWidget());
        if (dialog)
            dialog->mpButtonBox->button(which)->click();
        else
            press_when_modal(which);
    });
}

Parameters<FluidParameterIds::Enum>* fluid_params(WindowRig& rig)
{
    return rig.canvas->painter()->GetFluid()->GetFluidParameters();
}

QString paper_file(WindowRig& rig)
{
    return QString::fromStdString(fluid_params(rig)->GetString(FluidParameterIds::mPaperFilename)->mValue);
}

void store_paper(QString const& file, QString const& color, QString const& strength, QString const& scale)
{
    Settings settings;
    settings.BeginGroup("new");
    settings.setValue("bg_paper_filename", file);
    settings.setValue("bg_paper_color", color);
    settings.setValue("paper_texture_strength", strength);
    settings.setValue("paper_scale", scale);
    settings.endGroup();
}

void write_paper(QString const& path, QColor color)
{
    QImage paper(8, 8, QImage::Format_ARGB32);
    paper.fill(color);
    ASSERT_TRUE(paper.save(path, "PNG"));
}

} // namespace

TEST(MainWindowNewArtwork, FileNewShowsTheDialogAndItsSizeAndPaperMakeTheFreshSavedArtwork)
{
    QTemporaryDir dir;
    write_paper(dir.path() + "/rough.png", QColor(200, 190, 170));
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    {
        Settings settings;
        settings.BeginGroup("new");
        settings.setValue("canvas_width", 300);
        settings.setValue("canvas_height", 200);
        settings.setValue("dpi", 150);
        settings.setValue("units", 0);
        settings.endGroup();
        settings.setValue("safe_boundary/size_percent", 10);
    }
    store_paper(dir.path() + "/rough.png", "#ff336699", "0.5", "2.0");
    window.SetCurrentFilename(dir.path() + "/old.vel");
    ProcessingCount processing(window);

    QAction* const newAction = file_action(window, "menuFile_new");
    ASSERT_NE(newAction, nullptr);
    ASSERT_TRUE(newAction->isEnabled());

    // Cancel changes nothing.
    press_when_modal(QDialogButtonBox::Cancel);
    newAction->trigger();
    settle(rig);
    EXPECT_EQ(processing.starts, 0);
    EXPECT_EQ(artwork_of(rig).width, 64);
    EXPECT_EQ(window.GetCurrentFilename(), dir.path() + "/old.vel");

    press_when_modal(QDialogButtonBox::Ok);
    newAction->trigger();
    settle(rig);
    ASSERT_TRUE(process_events_until([&] { return !window.IsProcessing(); }, kWaitMs));
    Artwork const after = artwork_of(rig);
    EXPECT_EQ(after.width, 300);
    EXPECT_EQ(after.height, 200);
    EXPECT_EQ(after.border, 0) << "the product allows no safe boundary";
    EXPECT_FLOAT_EQ(after.dpi, 150.0f);
    EXPECT_EQ(after.units, Units::PIXELS);
    EXPECT_EQ(after.layers, 1);
    EXPECT_EQ(after.types, std::vector<int>{LayerType::FLUID});
    EXPECT_TRUE(after.saved);
    EXPECT_TRUE(after.savedInArtworkFormat);
    EXPECT_EQ(window.GetCurrentFilename(), QString());
    EXPECT_EQ(processing.starts, 1);
    EXPECT_EQ(processing.ends, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    EXPECT_EQ(paper_file(rig), dir.path() + "/rough.png");
    EXPECT_EQ(fluid_params(rig)->GetColor(FluidParameterIds::mPaperColor)->mValue, ColorA8(0x99, 0x66, 0x33, 0xff));
    EXPECT_FLOAT_EQ(fluid_params(rig)->GetFloat(FluidParameterIds::renderPaperMultiplier)->mValue, 0.5f);
    EXPECT_FLOAT_EQ(fluid_params(rig)->GetFloat(FluidParameterIds::mPaperScale)->mValue, 2.0f);
}

TEST(MainWindowNewArtwork, TheSetUpRoundsTheSizeAndADpiBelowOneKeepsThePaintersResolution)
{
    struct Row
    {
        float width, height;
        int dpi;
        Units::Enum units;
        int expectedWidth, expectedHeight;
        float expectedDpi;
    };
    Row const rows[] = {
        {1000.4f, 700.6f, 0, Units::PIXELS, 1000, 701, 72.0f},
        {99.5f, 50.5f, 300, Units::INCHES, 100, 51, 300.0f},
        {64.0f, 48.0f, 1, Units::CENTIMETERS, 64, 48, 1.0f},
    };
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    for (Row const& row : rows) {
        window.SetupNewArtwork(row.width, row.height, row.dpi, row.units, 0);
        settle(rig);
        Artwork const a = artwork_of(rig);
        EXPECT_EQ(a.width, row.expectedWidth) << row.width;
        EXPECT_EQ(a.height, row.expectedHeight) << row.height;
        EXPECT_FLOAT_EQ(a.dpi, row.expectedDpi) << row.dpi;
        EXPECT_EQ(a.units, row.units);
    }
    // Ten percent of the sides would be a border; the product allows none.
    EXPECT_EQ(safe_boundary_pixels(10, 1000.0f + 701.0f), 0);
    EXPECT_EQ(safe_boundary_pixels(0, 0.0f), 0);
}

// The dialog lives on the GUI thread: what the painter thread gets is what
// the dialog held when it was accepted, whatever it shows by the time the
// work runs.
TEST(MainWindowNewArtwork, DialogValuesAreTakenOnTheGuiThreadWhenAccepted)
{
    QTemporaryDir dir;
    write_paper(dir.path() + "/accepted.png", Qt::white);
    write_paper(dir.path() + "/later.png", Qt::gray);
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    auto* const dialog = qobject_cast<DialogNewArtworkBase*>(window.GetDialogNewArtwork());
    ASSERT_NE(dialog, nullptr);
    store_paper(dir.path() + "/accepted.png", "#ff102030", "0.25", "1.5");
    Settings().setValue("new/units", 0);
    dialog->LoadSettings();
    dialog->mpSpinboxWidth->setValue(320);
    dialog->mpSpinboxHeight->setValue(240);

    // The painter thread is busy while the user accepts and edits on.
    std::atomic<bool> held{false}, release{false};
    PainterAquarelle* const painter = rig.canvas->painter();
    painter->Exec([&] {
        held = true;
        while (!release)
            QThread::msleep(1);
    }, "");
    ASSERT_TRUE(process_events_until([&] { return held.load(); }));
    dialog->accept();
    dialog->mpSpinboxWidth->setValue(500);
    dialog->mpRadiobuttonInch->setChecked(true);
    store_paper(dir.path() + "/later.png", "#ff405060", "0.75", "3.0");
    dialog->LoadSettings();
    release = true;
    settle(rig);

    Artwork const a = artwork_of(rig);
    EXPECT_EQ(a.width, 320);
    EXPECT_EQ(a.height, 240);
    EXPECT_EQ(a.units, Units::PIXELS);
    EXPECT_EQ(paper_file(rig), dir.path() + "/accepted.png");
    EXPECT_EQ(fluid_params(rig)->GetColor(FluidParameterIds::mPaperColor)->mValue, ColorA8(0x30, 0x20, 0x10, 0xff));
    EXPECT_FLOAT_EQ(fluid_params(rig)->GetFloat(FluidParameterIds::mPaperScale)->mValue, 1.5f);
}

TEST(MainWindowNewArtwork, AMemoryShortageFallsBackTo800x500OrEndsWithTheCriticalError)
{
    QString const fatal = QString("Could not allocate enough memory for a new canvas. \n\n Try to close other "
                                  "applications and run %1 again.")
                              .arg(ApplicationInfoBase::GetProductName());
    struct Row
    {
        char const* name;
        float maxPixels;
        float width, height;
        // Empty: the program ends with the critical error.
        QString message;
    };
    Row const rows[] = {
        {"5000 x 5000 falls back", 1e6f, 5000, 5000,
         "Could not allocate enough memory for a new canvas (5000 x 5000 pixels), changing to default settings."},
        {"fractional sizes are named as given", 1e6f, 2000.5f, 1000,
         "Could not allocate enough memory for a new canvas (2000.5 x 1000 pixels), changing to default settings."},
        {"700 x 400 is no larger than the fallback", 1e5f, 700, 400, QString()},
        {"the fallback fails too", 1e5f, 5000, 5000, QString()},
    };
    // The set-up fails here, not the size check.
    PinnedFreeMemory const free(64);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        MessageCapture messages;
        WindowRig rig(true, short_of_memory(row.maxPixels));
        MainWindow& window = *rig.window;
        rig.canvas->SetUpCore(true);
        ProcessingCount processing(window);
        window.SetCurrentFilename("/pictures/old.vel");
        rig.canvas->Run([p = rig.canvas->painter()] { p->SetIsSaved(false); });

        if (!row.message.isEmpty()) {
            window.SetupNewArtwork(row.width, row.height, 300, Units::INCHES, 0);
            ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
            settle(rig);
            EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Critical);
            EXPECT_EQ(messages.Messages()[0].text, row.message);
            Artwork const a = artwork_of(rig);
            EXPECT_EQ(a.width, 800);
            EXPECT_EQ(a.height, 500);
            EXPECT_EQ(a.units, Units::PIXELS);
            EXPECT_FLOAT_EQ(a.dpi, 72.0f);
            EXPECT_TRUE(a.saved);
            EXPECT_TRUE(a.savedInArtworkFormat);
            EXPECT_EQ(window.GetCurrentFilename(), QString());
        } else {
            QString thrown;
            rig.canvas->Run([&] {
                try {
                    window.SetupNewArtwork_Process(row.width, row.height, 0, Units::PIXELS, 0, NewArtworkPaper());
                } catch (critical_error const& e) {
                    thrown = QString::fromUtf8(e.what());
                }
            });
            EXPECT_EQ(thrown, fatal);
        }
        EXPECT_EQ(processing.starts, 1);
        EXPECT_EQ(processing.ends, 1) << "the indicator closes before the error is shown";
        ASSERT_TRUE(process_events_until([&] { return !window.IsProcessing(); }));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

namespace {

QStringList preset_names(DialogNewArtworkBase const* dialog)
{
    QStringList names;
    for (int row = 0; row < dialog->mpListWidgetPreset->count(); ++row)
        names << dialog->mpListWidgetPreset->item(row)->text().section(',', 0, 0);
    return names;
}

// The row clicked, as a painter picks a preset.
void choose_preset(DialogNewArtworkBase* dialog, int row)
{
    dialog->mpListWidgetPreset->setCurrentRow(row);
    emit dialog->mpListWidgetPreset->itemClicked(dialog->mpListWidgetPreset->item(row));
}

} // namespace

// New Artwork and the timeline's Scene Settings each read the presets once
// and rewrote the file from their own copy: a preset added in one was missing
// from the other, whose next removal wrote it out of the file and brought
// back the one removed.
TEST(MainWindowPresets, NewArtworkAndSceneSettingsShowAndWriteOneListInTheFilesOrder)
{
    QTemporaryDir dir;
    ScopedEnv data{"VELLORA_DATA_DIR", dir.path().toUtf8()};
    QString const path = dir.filePath("Presets/paper.presets");
    write_file(path, "Square\t1000\t1000\t0\t72\nScreen\t1280\t900\t0\t72\n");
    WindowRig rig;
    auto* const fresh = qobject_cast<DialogNewArtworkBase*>(rig.window->GetDialogNewArtwork());
    DialogNewArtworkBase* const scene = rig.window->GetDialogResizeArtwork();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(scene, nullptr);
    DialogAnswers answers;

    fresh->mpRadiobuttonPx->setChecked(true);
    fresh->mpSpinboxDpi->setValue(150);
    fresh->mpSpinboxWidth->setValue(600);
    fresh->mpSpinboxHeight->setValue(400);
    fresh->mpLineEditPreset->setText("Poster");
    fresh->mpButtonNewPreset->click();
    choose_preset(fresh, 1);
    fresh->mpButtonRemovePreset->click();
    EXPECT_EQ(answers.questions, QStringList{"Remove existing preset|Do you want to remove preset 'Square'?"});
    EXPECT_EQ(read_file(path), QByteArray("Poster\t600\t400\t0\t150\nScreen\t1280\t900\t0\t72\n"));
    EXPECT_EQ(preset_names(fresh), (QStringList{"Poster", "Screen"}));
    EXPECT_EQ(preset_names(scene), preset_names(fresh));

    choose_preset(scene, 1);
    scene->mpButtonRemovePreset->click();
    EXPECT_EQ(read_file(path), QByteArray("Poster\t600\t400\t0\t150\n"));
    EXPECT_EQ(preset_names(scene), QStringList{"Poster"});
    EXPECT_EQ(preset_names(fresh), QStringList{"Poster"});
}

// File > New with 32768 x 32768 was taken: memory grew to 22 GB and the
// system killed the program. A new or resized canvas is held to the bounds
// opening holds a file to (the reader's limits and the free memory), with the
// reason opening gives, before anything of it is allocated; the open artwork
// stays.
TEST(MainWindowNewArtwork, ACanvasPastTheReadersLimitsOrTheFreeMemoryIsRefusedBeforeItIsSetUp)
{
    QTemporaryDir dir;
    ScopedEnv data{"VELLORA_DATA_DIR", (dir.path() + "/data").toUtf8()};
    PinnedFreeMemory const free(8);
    CountingPainter* painter = nullptr;
    WindowRig rig(true, [&painter] { return painter = new CountingPainter; });
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    window.SetCurrentFilename("/pictures/current.vel");
    Artwork const before = artwork_of(rig);
    int const setUps = painter->mSetUps;
    AutoSaver& saver = AutoSaver::GetInstance();
    saver.mpPainter = rig.canvas->painter();
    for (bool const resize : {false, true}) {
        for (RefusedSize const& row : refused_sizes(resize ? before.layers : 1)) {
            SCOPED_TRACE(std::string(resize ? "resize: " : "new: ") + row.what);
            MessageCapture messages;
            if (resize)
                window.ResizeArtwork(row.width, row.height, 72, Units::PIXELS, row.border);
            else
                window.SetupNewArtwork(row.width, row.height, 72, Units::PIXELS, row.border);
            ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
            settle(rig);
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Critical);
            QString const head = resize ? "Unable to resize the artwork." : "Unable to create the new artwork.";
            EXPECT_EQ(messages.Messages()[0].text.toStdString(), (head + "\n\nError: " + row.reason).toStdString());
            EXPECT_EQ(painter->mSetUps, setUps) << "the set-up was asked";
            Artwork const after = artwork_of(rig);
            EXPECT_EQ(after.width, before.width);
            EXPECT_EQ(after.height, before.height);
            EXPECT_EQ(after.names, before.names);
            EXPECT_EQ(window.GetCurrentFilename(), "/pictures/current.vel");
            EXPECT_FALSE(QFileInfo::exists(saver.GetFilePath())) << "a refused resize writes no safety copy";
        }
    }
    saver.mpPainter = nullptr;
    // The same check lets a canvas within the bounds through.
    window.SetupNewArtwork(640, 480, 72, Units::PIXELS, 0);
    settle(rig);
    EXPECT_EQ(artwork_of(rig).width, 640);
    EXPECT_EQ(painter->mSetUps, setUps + 1);
}

// Asks for each refused canvas under an address space with room for what
// the window does and none for a canvas of a gigabyte; 0 when each was
// refused with its reason and the artwork stayed.
static int refuse_canvases_under_address_space_limit()
{
    PinnedFreeMemory const free(8);
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    int const width = artwork_of(rig).width;
    std::uint64_t const inUse = address_space_in_use();
    struct rlimit limit;
    limit.rlim_cur = rlim_t(inUse + (std::uint64_t(1) << 30));
    limit.rlim_max = RLIM_INFINITY;
    bool good = inUse > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
    for (RefusedSize const& row : refused_sizes(1)) {
        MessageCapture messages;
        window.SetupNewArtwork(row.width, row.height, 72, Units::PIXELS, row.border);
        good = messages.WaitFor(1, kWaitMs) && good;
        settle(rig);
        QString const text = messages.Messages().empty() ? QString() : messages.Messages()[0].text;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        good = good && text == "Unable to create the new artwork.\n\nError: " + row.reason
               && artwork_of(rig).width == width;
    }
    std::fflush(stderr);
    return good ? 0 : 1;
}

// A set-up that allocated one of the refused canvases would fail under the
// limit (or, with the sanitizers, end the process) instead of being refused
// with the reason. A child process of its own holds the limit.
TEST(MainWindowNewArtworkDeathTest, ARefusedCanvasAllocatesNothingUnderAnAddressSpaceLimit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(refuse_canvases_under_address_space_limit()), testing::ExitedWithCode(0),
                "message: Unable to create the new artwork.");
}

TEST(MainWindowResize, ResizingKeepsTheLayersSetsTheResolutionAndMarksTheArtworkUnsaved)
{
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    Artwork const before = artwork_of(rig);
    ASSERT_EQ(before.layers, 2);

    window.ResizeArtwork(100.9f, 80.9f, 150, Units::CENTIMETERS, 0);
    settle(rig);
    PainterAquarelle* const painter = rig.canvas->painter();
    rig.canvas->Run([painter] { painter->mLoop.mBeforeMainLoopEvents.Process(); });
    settle(rig);

    Artwork const a = artwork_of(rig);
    EXPECT_EQ(a.width, 100) << "truncated before the set-up";
    EXPECT_EQ(a.height, 80);
    EXPECT_EQ(a.layers, 2);
    EXPECT_EQ(a.types, before.types);
    EXPECT_FLOAT_EQ(a.dpi, 150.0f);
    EXPECT_EQ(a.units, Units::CENTIMETERS);
    EXPECT_FALSE(a.saved);
    EXPECT_FALSE(a.savedInArtworkFormat);
    rig.canvas->Run([&] {
        LayerManager* const layers = painter->GetLayerManager();
        for (int i = 0; i < layers->GetLayersCount(); ++i) {
            Image const* const image = static_cast<LayerBitmap*>(layers->GetLayerAt(i))->mpImage;
            EXPECT_EQ(image->mWidth, 100) << i;
            EXPECT_EQ(image->mHeight, 80) << i;
        }
    });
    QString sizeText;
    rig.canvas->Run([&] { sizeText = painter->GetCanvas()->GetSizeText(); });
    EXPECT_TRUE(process_events_until([&] { return window.windowTitle().endsWith(" | " + sizeText); }))
        << window.windowTitle().toStdString() << " / " << sizeText.toStdString();
}

// The copy written before the resize is the artwork as it was; a fallback
// must not write the half-done one over it.
TEST(MainWindowResize, AFailingResizeReturnsToThePreviousSizeAndKeepsTheSafetyCopy)
{
    QTemporaryDir dir;
    ScopedEnv data{"VELLORA_DATA_DIR", (dir.path() + "/data").toUtf8()};
    write_paper(dir.path() + "/paper.png", Qt::white);
    // The set-up fails here, not the size check.
    PinnedFreeMemory const free(64);
    MessageCapture messages;
    WindowRig rig(true, short_of_memory(1e5f));
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    PainterAquarelle* const painter = rig.canvas->painter();
    rig.canvas->Run([&] {
        set_paper(painter->GetFluid()->mParams, (dir.path() + "/paper.png").toStdString());
        painter->GetLayerManager()->GetLayerAt(1)->SetName("river");
    });
    AutoSaver& saver = AutoSaver::GetInstance();
    saver.mpPainter = painter;

    window.ResizeArtwork(5000, 5000, 72, Units::PIXELS, 0);
    ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
    settle(rig);
    saver.mpPainter = nullptr;
    EXPECT_EQ(messages.Messages()[0].text, "Could not allocate enough memory for a new canvas (5000 x 5000 pixels), "
                                           "reverting to previous size (64 x 48 pixels).");
    Artwork const a = artwork_of(rig);
    EXPECT_EQ(a.width, 64);
    EXPECT_EQ(a.height, 48);

    QByteArray xml;
    ASSERT_TRUE(FileFormat::ReadEntry(saver.GetFilePath(), "artwork.xml", xml)) << saver.GetFilePath().toStdString();
    EXPECT_TRUE(xml.contains("river")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("half-built")) << xml.toStdString();
    saver.Remove();
}

TEST(MainWindowOpen, AnArtworkFileComesBackWithItsLayersWhateverTheCaseOfItsSuffix)
{
    QTemporaryDir dir;
    ScopedEnv data{"VELLORA_DATA_DIR", (dir.path() + "/data").toUtf8()};
    MessageCapture messages;
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    PainterAquarelle* const painter = rig.canvas->painter();

    // Two named wet layers with a mark each, written as an artwork file.
    window.SetupNewArtwork(40, 30, 0, Units::PIXELS, 0);
    settle(rig);
    QString const path = dir.path() + "/harbour.vel";
    rig.canvas->Run([&] {
        LayerManager* const layers = painter->GetLayerManager();
        layers->AddNewLayerFluid();
        ASSERT_EQ(layers->GetLayersCount(), 2);
        char const* const names[] = {"sky", "sea"};
        for (int i = 0; i < 2; ++i) {
            Layer* const layer = layers->GetLayerAt(i);
            layer->SetName(names[i]);
            Image* const image = static_cast<LayerBitmap*>(layer)->mpImage;
            image->mpPixels[5 * image->mWidth + 7 + i] = ColorA8(0, 40 * (i + 1), 255, 255);
        }
        painter->GetCanvas()->mDpi = 200;
        QImage scratch(40, 30, QImage::Format_ARGB32);
        FileFormatAquarelle(painter).Save(path, &scratch);
    });
    ASSERT_TRUE(QFileInfo::exists(path));
    QString const upper = dir.path() + "/HARBOUR.VEL";
    ASSERT_TRUE(QFile::copy(path, upper));
    Settings().setValue("open_save_file_path", "/elsewhere");

    for (QString const& file : {path, upper}) {
        SCOPED_TRACE(file.toStdString());
        window.SetupNewArtwork(64, 48, 0, Units::PIXELS, 0);
        window.OpenArtwork(file, true);
        settle(rig);
        ASSERT_TRUE(process_events_until([&] { return window.GetCurrentFilename() == file; }, kWaitMs));
        Artwork const a = artwork_of(rig);
        EXPECT_EQ(a.width, 40);
        EXPECT_EQ(a.height, 30);
        EXPECT_EQ(a.names, (std::vector<std::string>{"sky", "sea"}));
        EXPECT_EQ(a.types, (std::vector<int>{LayerType::FLUID, LayerType::FLUID}));
        EXPECT_NEAR(a.dpi, 200.0f, 0.01f);
        EXPECT_TRUE(a.saved);
        EXPECT_TRUE(a.savedInArtworkFormat);
        rig.canvas->Run([&] {
            LayerManager* const layers = painter->GetLayerManager();
            for (int i = 0; i < 2; ++i) {
                Image const* const image = static_cast<LayerBitmap*>(layers->GetLayerAt(i))->mpImage;
                ColorA8 const mark = image->mpPixels[5 * image->mWidth + 7 + i];
                EXPECT_EQ(mark.g, 40 * (i + 1)) << i;
                EXPECT_EQ(mark.a, 255) << i;
            }
        });
        EXPECT_EQ(recent_files::Stored().value(0), file);
        EXPECT_EQ(Settings().value("open_save_file_path").toString(), dir.path());
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(MainWindowOpen, ADeletedRecentFileIsReportedAndLeavesTheRecentList)
{
    QTemporaryDir dir;
    MessageCapture messages;
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    QString const kept = dir.path() + "/kept.png";
    QString const gone = dir.path() + "/gone.vel";
    write_paper(kept, Qt::red);
    recent_files::Add(kept);
    recent_files::Add(gone);
    window.GetFileNames()->UpdateRecentFilesMenu();
    QAction* const first = window.GetMenu()->mRecentFileActions.at(0);
    ASSERT_TRUE(first->isEnabled());
    ASSERT_EQ(first->data().toString(), gone);
    Artwork const before = artwork_of(rig);

    first->trigger();
    ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
    settle(rig);
    EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Critical);
    EXPECT_EQ(messages.Messages()[0].text, QString("File does not exist: '%1'.").arg(gone));
    EXPECT_EQ(recent_files::Stored(), QStringList{kept});
    EXPECT_EQ(first->data().toString(), kept);
    EXPECT_FALSE(window.GetMenu()->mRecentFileActions.at(1)->isVisible());
    Artwork const after = artwork_of(rig);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.names, before.names);
    EXPECT_EQ(window.GetCurrentFilename(), QString());
    EXPECT_TRUE(process_events_until([&] { return !window.IsProcessing(); }));
}

TEST(MainWindowOpen, APictureOpensAsOneWetLayerWithItsResolution)
{
    QTemporaryDir dir;
    MessageCapture messages;
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    QImage picture(640, 480, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30));
    picture.setPixel(3, 2, qRgba(200, 100, 50, 255));
    picture.setDotsPerMeterX(11811);
    picture.setDotsPerMeterY(11811);
    QString const path = dir.path() + "/boats.png";
    ASSERT_TRUE(picture.save(path, "PNG"));
    Settings().setValue("open_save_file_path", "/elsewhere");

    // Crash recovery opens without moving the dialogs' folder.
    window.OpenArtwork(path, false);
    settle(rig);
    ASSERT_TRUE(process_events_until([&] { return window.GetCurrentFilename() == path; }, kWaitMs));
    Artwork const a = artwork_of(rig);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    EXPECT_EQ(a.types, std::vector<int>{LayerType::FLUID});
    EXPECT_NEAR(a.dpi, 299.9994f, 1e-4f);
    EXPECT_TRUE(a.saved);
    EXPECT_FALSE(a.savedInArtworkFormat) << "closing asks to save in the artwork format";
    PainterAquarelle* const painter = rig.canvas->painter();
    rig.canvas->Run([&] {
        Image const* const image = static_cast<LayerBitmap*>(painter->GetLayerManager()->GetLayerAt(0))->mpImage;
        ColorA8 const pixel = image->mpPixels[2 * image->mWidth + 3];
        EXPECT_EQ(pixel.r, 200);
        EXPECT_EQ(pixel.g, 100);
        EXPECT_EQ(pixel.b, 50);
        EXPECT_EQ(pixel.a, 255);
    });
    EXPECT_EQ(Settings().value("open_save_file_path").toString(), "/elsewhere");
    EXPECT_EQ(recent_files::Stored().value(0), path);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(MainWindowOpen, AnUnreadableFileIsReportedWithItsReasonAndTheOpenArtworkStays)
{
    QTemporaryDir dir;
    QString const notZip = dir.path() + "/broken.vel";
    write_file(notZip, "PK this is no container");
    QString const noSize = dir.path() + "/empty.vel";
    write_zip(noSize, {{"artwork.xml", "<artwork><canvas width='0' height='30'/><layers/><paper/></artwork>"}});
    QString const hugeCanvas = dir.path() + "/huge.vel";
    write_zip(hugeCanvas, {{"artwork.xml", "<artwork><canvas width='100000' height='100000'/><layers/><paper/></artwork>"}});
    QString const badPicture = dir.path() + "/broken.png";
    write_file(badPicture, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    QString const notPicture = dir.path() + "/notes.txt";
    write_file(notPicture, "a shopping list");
    QString const hugePicture = dir.path() + "/huge.png";
    write_file(hugePicture, png_declaring(100000, 100000));
    // Refused even to the super-user, whatever the name says.
    QString const lockedArtwork = dir.path() + "/locked.vel";
    QString const lockedPicture = dir.path() + "/locked.png";
    ASSERT_TRUE(QFile::link("/proc/sys/vm/drop_caches", lockedArtwork));
    ASSERT_TRUE(QFile::link("/proc/sys/vm/drop_caches", lockedPicture));

    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    QString const current = dir.path() + "/current.vel";
    window.SetCurrentFilename(current);
    Artwork const before = artwork_of(rig);

    struct Row
    {
        QString file;
        // Empty: any reason the picture reader gives.
        QString reason;
    };
    Row const rows[] = {
        {notZip, "The file is not an artwork document, or it is damaged."},
        {noSize, "The canvas size is invalid (0 x 30 pixels)."},
        {hugeCanvas, "The canvas is too large (100000 x 100000 pixels)."},
        {lockedArtwork, "Permission denied"},
        {badPicture, ""},
        {notPicture, ""},
        {hugePicture, "The image is too large (100000 x 100000 pixels)."},
        {lockedPicture, "Permission denied"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        MessageCapture messages;
        window.OpenArtwork(row.file, true);
        ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
        settle(rig);
        EXPECT_EQ(messages.Messages().size(), 1u);
        QString const head = QString("Unable to open the file '%1'.\n\nError: ").arg(row.file);
        QString const text = messages.Messages()[0].text;
        ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
        if (row.reason.isEmpty())
            EXPECT_GT(text.size(), head.size() + 3) << text.toStdString();
        else
            EXPECT_EQ(text.mid(head.size()), row.reason);
        Artwork const after = artwork_of(rig);
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
        EXPECT_EQ(after.names, before.names);
        EXPECT_EQ(window.GetCurrentFilename(), current);
        EXPECT_TRUE(process_events_until([&] { return !window.IsProcessing(); }));
    }
    EXPECT_EQ(recent_files::Stored().value(0), current);
}

// A few hundred bytes may declare an artwork of 23 GB: it is refused before
// anything is allocated, naming what it needs and what is free.
TEST(MainWindowOpen, AnArtworkLargerThanTheFreeMemoryIsRefusedBeforeItIsSetUp)
{
    QTemporaryDir dir;
    QString const path = dir.path() + "/wide.vel";
    write_zip(path, {{"artwork.xml",
                      "<?xml version='1.0' encoding='UTF-8'?>\n<aquarelle_artwork version='100'>\n"
                      "\t<canvas width='32768' height='4096' units='0' safe_boundary='0'/>\n"
                      "\t<paper name='Rough' bg_color='#ffffffff' visibility='1' texture_strength='1' scale='1'/>\n"
                      "\t<layers active_pos='0'>\n\t\t<layer type='FLUID' width='32768' height='4096' "
                      "filename='layer0.png' name='Layer'/>\n\t</layers>\n</aquarelle_artwork>\n"}});
    ASSERT_LT(QFileInfo(path).size(), 1024);
    ArtworkMemory::FreeMemorySource const previous =
        ArtworkMemory::SetFreeMemorySource([]() -> std::uint64_t { return std::uint64_t(8) << 30; });

    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    Artwork const before = artwork_of(rig);
    MessageCapture messages;
    window.OpenArtwork(path, true);
    ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
    settle(rig);
    ArtworkMemory::SetFreeMemorySource(previous);
    QString const text = messages.Messages()[0].text;
    QString const head = QString("Unable to open the file '%1'.\n\nError: The artwork (32768 x 4096 pixels, 1 layer) "
                                 "needs about ").arg(path);
    ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" GB of memory, but only 8.0 GB is free.")) << text.toStdString();
    double const needGb = text.mid(head.size()).section(' ', 0, 0).toDouble();
    // At about 175 bytes a pixel, as measured.
    EXPECT_GT(needGb, 18.0) << text.toStdString();
    EXPECT_LT(needGb, 28.0) << text.toStdString();
    Artwork const after = artwork_of(rig);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.names, before.names);
    EXPECT_TRUE(process_events_until([&] { return !window.IsProcessing(); }));
}

TEST(MainWindowOpen, LayersThatFailToLoadLeaveANewDefaultArtworkAndTheReason)
{
    QTemporaryDir dir;
    ScopedEnv data{"VELLORA_DATA_DIR", (dir.path() + "/data").toUtf8()};
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    PainterAquarelle* const painter = rig.canvas->painter();
    window.SetupNewArtwork(40, 30, 0, Units::PIXELS, 0);
    settle(rig);
    QString const good = dir.path() + "/good.vel";
    rig.canvas->Run([&] {
        QImage scratch(40, 30, QImage::Format_ARGB32);
        FileFormatAquarelle(painter).Save(good, &scratch);
    });
    // The same document with its layer picture cut short.
    std::vector<std::pair<QString, QByteArray>> entries = read_zip(good);
    ASSERT_FALSE(entries.empty());
    for (auto& [name, bytes] : entries)
        if (name == "layer0.png")
            bytes = bytes.left(30);
    QString const path = dir.path() + "/cut.vel";
    write_zip(path, entries);

    MessageCapture messages;
    window.OpenArtwork(path, true);
    ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
    settle(rig);
    EXPECT_EQ(messages.Messages()[0].text,
              QString("Unable to open the file '%1'.\n\nError: Unable to load the artwork.").arg(path));
    Artwork const a = artwork_of(rig);
    EXPECT_EQ(a.width, 1280);
    EXPECT_EQ(a.height, 900);
    EXPECT_TRUE(a.saved);
    EXPECT_EQ(window.GetCurrentFilename(), QString());
    ASSERT_TRUE(process_events_until([&] { return !window.IsProcessing(); }));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A zip bomb in the layer picture said only "Unable to load the artwork.".
TEST(MainWindowOpen, ALayerEntryThatUnpacksPastItsBoundSaysSoWithTheFigures)
{
    QTemporaryDir dir;
    ScopedEnv data{"VELLORA_DATA_DIR", (dir.path() + "/data").toUtf8()};
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    PainterAquarelle* const painter = rig.canvas->painter();
    window.SetupNewArtwork(40, 30, 0, Units::PIXELS, 0);
    settle(rig);
    QString const good = dir.path() + "/good.vel";
    rig.canvas->Run([&] {
        QImage scratch(40, 30, QImage::Format_ARGB32);
        FileFormatAquarelle(painter).Save(good, &scratch);
    });
    std::vector<std::pair<QString, QByteArray>> entries = read_zip(good);
    for (auto& [name, bytes] : entries)
        if (name == "layer0.png")
            bytes = QByteArray(8 << 20, '\0');
    QString const path = dir.path() + "/bomb.vel";
    write_zip(path, entries);

    MessageCapture messages;
    window.OpenArtwork(path, true);
    ASSERT_TRUE(messages.WaitFor(1, kWaitMs));
    settle(rig);
    EXPECT_EQ(messages.Messages()[0].text,
              QString("Unable to open the file '%1'.\n\nError: Unable to load the artwork. The layer entry "
                      "\"layer0.png\" unpacks to 8,388,608 bytes, more than the 1,058,176 bytes a 40 x 30 layer can "
                      "take.")
                  .arg(path));
    ASSERT_TRUE(process_events_until([&] { return !window.IsProcessing(); }));
}

TEST(MainWindowOpen, FileOpenShowsTheOpenDialogAndItsChoiceIsOpened)
{
    QTemporaryDir dir;
    WindowRig rig;
    MainWindow& window = *rig.window;
    rig.canvas->SetUpCore(true);
    QString const path = dir.path() + "/quay.png";
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path, "PNG"));
    QAction* const open = file_action(window, "menuFile_open");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());

    QFileDialog* const dialog = window.GetFileNames()->GetOpenDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget() == dialog;
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    open->trigger();
    settle(rig);
    EXPECT_TRUE(shown);
    ASSERT_TRUE(process_events_until([&] { return window.GetCurrentFilename() == path; }, kWaitMs));
    Artwork const a = artwork_of(rig);
    EXPECT_EQ(a.width, 20);
    EXPECT_EQ(a.height, 10);
}
