#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "animation/animation_manager.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/core/paths.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/viewport/viewport.h"
#include "common/palettes/colors_model_recent.h"
#include "common/qt/colors/panel_colors.h"
#include "common/qt/colors/ui_panel_colors.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/online/dialog_update_checker.h"
#include "common/qt/tools/panel_brushes.h"
#include "common/qt/colors/panel_gradients.h"
#include "common/qt/layers/panel_layers.h"
#include "common/qt/navigator/panel_navigator.h"
#include "common/qt/navigator/ui_panel_navigator.h"
#include "common/qt/layers/ui_panel_layers.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/main_window_rig.h"
#include "message_capture.h"
#include "scoped_env.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

// Receives the URLs the window hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler("file", this, "Open");
    }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("file"); }

    std::vector<QUrl> mUrls;

public slots:
    void Open(QUrl const& url) { mUrls.push_back(url); }
};

// The core with a current layer of the type.
void make_current(TestCanvas& canvas, LayerType::Enum type)
{
    canvas.Run([&canvas, type] {
        LayerManager* const layers = canvas.painter()->GetLayerManager();
        Layer* layer = nullptr;
        if (type == LayerType::EDITABLE)
            layer = layers->AddNewLayerEditable();
        else if (type == LayerType::CORONA)
            layer = layers->AddNewLayerCorona();
        else if (type == LayerType::FLUID)
            layer = layers->AddNewLayerFluid();
        else
            layer = layers->AddNewLayerBitmap(ColorA8(255, 255, 255, 255));
        layers->SelectLayer(layer->GetId(), true);
    });
}

QStringList entries_of(QString const& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

TEST(MainWindowCanvasCommands, FiltersAndRasterisingTellWhichLayersTheyTake)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    struct Case
    {
        LayerType::Enum type;
        void (MainWindow::*command)();
        char const* message; // null: nothing is shown
    };
    char const* const filters = "Filters can be applied only on bitmap layers.";
    char const* const rasterise = "Only vector layers can be rasterized.";
    std::vector<Case> const cases = {
        {LayerType::EDITABLE, &MainWindow::EffectGlow, filters},
        {LayerType::FLUID, &MainWindow::EffectBlur, filters},
        {LayerType::CORONA, &MainWindow::EffectGlow, filters},
        {LayerType::BITMAP, &MainWindow::EffectGlow, nullptr},
        {LayerType::BITMAP, &MainWindow::EffectBlur, nullptr},
        {LayerType::BITMAP, &MainWindow::ConvertLayerToBitmap, rasterise},
        {LayerType::CORONA, &MainWindow::ConvertLayerToBitmap, rasterise},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.type));
        make_current(*rig.canvas, c.type);
        MessageCapture messages;
        (rig.window.get()->*c.command)();
        rig.canvas->Run([] {});
        process_events_until([] { return false; }, 50);
        if (c.message) {
            ASSERT_TRUE(messages.WaitFor(1));
            EXPECT_EQ(messages.Messages()[0].text, c.message);
        } else {
            EXPECT_TRUE(messages.Messages().empty());
        }
    }
}

TEST(MainWindowCanvasCommands, PaletteClickWhileThePickerIsSelectedReturnsToTheLastPaintBrush)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    ToolManager* const tools = rig.canvas->painter()->GetBrushManager();
    ToolId::Enum const lastPaint = tools->mLastPaintId.load();
    struct Case
    {
        bool automatic;
        ToolId::Enum expected;
    };
    for (Case const c : {Case{true, lastPaint}, Case{false, ToolId::PICK_COLOR}}) {
        SCOPED_TRACE(c.automatic);
        Settings().setValue("tools/automatic_brush_selection", c.automatic);
        tools->SelectBrush(ToolId::PICK_COLOR);
        rig.window->OnPaletteColorClicked();
        EXPECT_EQ(tools->mSelectedId.load(), c.expected);
    }

    // Held by a key: the picker stays until the key goes up, then the paint
    // brush comes back instead of the tool held before.
    Settings().setValue("tools/automatic_brush_selection", true);
    tools->SelectBrush(ToolId::ERASER);
    tools->HoldBrush(ToolId::PICK_COLOR);
    rig.window->OnPaletteColorClicked();
    EXPECT_EQ(tools->mSelectedId.load(), ToolId::PICK_COLOR);
    tools->ReleaseHeldBrush();
    EXPECT_EQ(tools->mSelectedId.load(), lastPaint);
}

TEST(MainWindowCanvasCommands, TilingTwiceRestoresTheFlagAndEmptiesTheFrameCacheEachTime)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    rig.canvas->Run([&] { rig.canvas->painter()->mArtwork.mpImageOneFrame.reset(new ImageOneFrameFloat(64, 48, nullptr)); });
    ImageOneFrame* const used = rig.canvas->painter()->GetImageOneFrame();
    ASSERT_NE(used, nullptr);
    ImageSequence& cache = AnimationManager::GetInstance()->mFrameCache;
    bool const before = used->mTiling;
    for (bool const expected : {!before, before}) {
        cache.SetFrame(3, QImage(4, 4, QImage::Format_ARGB32), 5000);
        rig.window->SetTiling();
        EXPECT_EQ(used->mTiling, expected);
        EXPECT_EQ(cache.FrameCount(), 0);
    }
}

TEST(MainWindowCanvasCommands, FinalRenderTakesTheRangeOnlyWithACoronaLayerAndPutsItBackAtTheEnd)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    AnimationManager* const animation = AnimationManager::GetInstance();
    int const first = animation->mMinFrame, last = animation->mMaxFrame, current = animation->mCurrentFrame;
    for (bool const withCorona : {false, true}) {
        SCOPED_TRACE(withCorona);
        if (withCorona)
            make_current(*rig.canvas, LayerType::CORONA);
        animation->mFrameCache.SetFrame(6, QImage(4, 4, QImage::Format_ARGB32), 5000);
        // Nothing is keyed: the render ends as it starts, and what it took is given back.
        rig.window->DialogFinalRenderAccepted(5, 20, 7);
        EXPECT_EQ(animation->mMinFrame, first);
        EXPECT_EQ(animation->mMaxFrame, last);
        EXPECT_EQ(animation->mCurrentFrame, withCorona ? 5 : current);
        EXPECT_EQ(animation->mFrameCache.FrameCount(), withCorona ? 0 : 1);
        EXPECT_FALSE(animation->mFinalRender);
        EXPECT_FALSE(animation->mRenderMode);
        animation->mFrameCache.Clear(false);
    }
    animation->mCurrentFrame = current;
}

TEST(MainWindowCanvasCommands, HelpAndLibraryFolderWithoutALauncherTellWhereTheyAre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("bin");
    QDir(dir.path()).mkpath("no-resources");
    // No desktop program to hand files to: nothing on the path, no desktop named.
    ScopedEnv const path("PATH", (dir.path() + "/bin").toUtf8());
    std::vector<std::unique_ptr<ScopedEnv>> desktop;
    for (char const* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        desktop.push_back(std::make_unique<ScopedEnv>(name, QByteArray()));
    QString const library = dir.path() + "/library/not-made-yet";
    ScopedEnv const data("VELLORA_DATA_DIR", library.toUtf8());
    QString const resources = qEnvironmentVariable("VELLORA_RESOURCES_DIR");
    QString const manual = resources + "/Documents/Vellora_Manual_v.1.5.2.pdf";
    WindowRig rig;

    struct Row
    {
        char const* what;
        QString resources;
        std::function<void()> command;
        MessageKind kind;
        QString text;
    };
    QString const missing = dir.path() + "/no-resources/Documents/Vellora_Manual_v.1.5.2.pdf";
    for (Row const& row : {
             Row{"help", resources, [&] { rig.window->OpenHelp(); }, MessageKind::Information,
                 "No program was found to open the manual. It is here:\n" + manual},
             Row{"help without the manual", dir.path() + "/no-resources", [&] { rig.window->OpenHelp(); },
                 MessageKind::Warning, "The manual is missing. It should be here:\n" + missing},
             Row{"library folder", resources, [&] { rig.window->ShowBrushesFolder(); }, MessageKind::Information,
                 "No program was found to show the library folder. It is here:\n" + library},
         }) {
        SCOPED_TRACE(row.what);
        ScopedEnv const resourcesDir("VELLORA_RESOURCES_DIR", row.resources.toUtf8());
        MessageCapture messages;
        row.command();
        ASSERT_TRUE(messages.WaitFor(1));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].kind, row.kind);
        EXPECT_EQ(messages.Messages()[0].text, row.text);
    }
    // The folder shown is there to be found.
    EXPECT_TRUE(QFileInfo(library).isDir());
}

TEST(MainWindowCanvasCommands, HelpAndLibraryFolderOpenTheirTargets)
{
    WindowRig rig;
    UrlCatcher urls;
    rig.window->OpenHelp();
    rig.window->ShowBrushesFolder();
    ASSERT_EQ(urls.mUrls.size(), 2u);
    QString const manual = urls.mUrls[0].toLocalFile();
    EXPECT_TRUE(manual.endsWith("/Documents/Vellora_Manual_v.1.5.2.pdf")) << manual.toStdString();
    EXPECT_TRUE(QFileInfo::exists(manual)) << manual.toStdString();
    EXPECT_EQ(QDir(urls.mUrls[1].toLocalFile()), QDir(get_data_location()));

    // Both Help entries lead there now.
    QStringList reached;
    for (QAction* const action : rig.window->menuBar()->actions())
        if (action->menu())
            for (QAction* const entry : action->menu()->actions()) {
                QString const id = entry->property("id").toString();
                if (id == "menuHelp_help" || id == "menuHelp_show_sys_folder") {
                    EXPECT_TRUE(entry->isEnabled()) << id.toStdString();
                    entry->trigger();
                    reached << id;
                }
            }
    EXPECT_EQ(reached.size(), 2);
    EXPECT_EQ(urls.mUrls.size(), 4u);
}

TEST(MainWindowCanvasCommands, DebugDumpsNeverWriteIntoTheWorkingFolder)
{
    QTemporaryDir work, temp;
    ScopedEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
    QString const old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    {
        WindowRig rig;
        rig.canvas->SetUpCore();
        QString const layer = rig.window->DebugSaveCurrentLayer();
        QString const canvas = rig.window->DebugSaveCanvas();
        for (QString const& path : {layer, canvas}) {
            ASSERT_FALSE(path.isEmpty());
            EXPECT_TRUE(QFileInfo::exists(path));
            EXPECT_TRUE(path.startsWith(temp.path() + "/vellora-debug-")) << path.toStdString();
        }
        EXPECT_NE(QFileInfo(layer).absolutePath(), QFileInfo(canvas).absolutePath());
    }
    EXPECT_TRUE(entries_of(work.path()).isEmpty()) << entries_of(work.path()).join(' ').toStdString();
    QDir::setCurrent(old);
}

TEST(MainWindowCanvasCommands, AnUpdateNoticeAddsOneHelpEntryAndPopsUpOnlyOnceTheSplashHasClosed)
{
    Settings().clear();
    {
        Settings settings;
        settings.BeginGroup("update");
        settings.setValue("version", "999");
        settings.setValue("menu_item", "Update to 9.9.9...");
        // A download address that is no page of the maker opens nothing of it.
        settings.setValue("url_ok", "file:///etc/passwd");
        settings.setValue("show_popup", "1");
        settings.setValue("seen", "0");
        settings.endGroup();
    }
    MessageCapture messages;
    WindowRig rig(false);
    UrlCatcher urls;
    QMenu* help = nullptr;
    for (QAction* const action : rig.window->menuBar()->actions())
        if (action->menu() && action->text() == "&Help")
            help = action->menu();
    ASSERT_NE(help, nullptr);
    DialogUpdateChecker* const checker = rig.window->GetDialogUpdateChecker();
    ASSERT_NE(checker, nullptr);
    // The constructor's check told of the stored announcement; a second
    // notice renames the entry rather than adding one.
    int const entries = help->actions().size();
    ASSERT_NE(rig.window->GetUpdateAction(), nullptr);
    EXPECT_EQ(rig.window->GetUpdateAction()->text(), "Update to 9.9.9...");
    rig.window->OnGotUpdate(int(DialogUpdateCheckerMode::Update));
    EXPECT_EQ(help->actions().size(), entries);
    EXPECT_FALSE(checker->isVisible()) << "the splash still shows";

    bool shown = false;
    QTimer::singleShot(0, checker, [&] {
        shown = checker->isVisible();
        checker->accept();
    });
    rig.window->SplashScreenOnClose();
    EXPECT_TRUE(shown);
    rig.window->GetUpdateAction()->trigger();
    EXPECT_TRUE(urls.mUrls.empty());
    Settings().remove("update");
}

TEST(MainWindowCanvasCommands, TheColorSetDockHoldsTheColoursPanel)
{
    WindowRig rig;
    PanelColors* const panel = rig.window->GetPanelColors();
    ASSERT_NE(panel, nullptr);
    auto* const dock = qobject_cast<QDockWidget*>(panel->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), "DockColors");
    EXPECT_EQ(dock->windowTitle(), "Color Set");
}

TEST(MainWindowCanvasCommands, SafeBoundarySwitchShowsAndHidesItInTurn)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    PainterAquarelle* const p = rig.canvas->painter();
    ASSERT_EQ(p->GetViewport(), nullptr);
    rig.window->SwitchSafeBoundary(); // nothing to switch yet

    rig.canvas->Run([p] { p->mArtwork.mpViewport = std::make_unique<Viewport>(p->mArtwork.mpCanvas.get(), nullptr); });
    Viewport* const viewport = p->GetViewport();
    std::vector<bool> heard;
    viewport->AddOnSafeBoundaryVisibleCallback(QThread::currentThread(), [&heard](bool shown) { heard.push_back(shown); },
                                              false);
    bool const before = viewport->mSafeBoundaryVisible;
    std::vector<bool> seen;
    for (int i = 0; i < 3; ++i) {
        rig.window->SwitchSafeBoundary();
        seen.push_back(viewport->mSafeBoundaryVisible);
    }
    EXPECT_EQ(seen, (std::vector<bool>{!before, before, !before}));
    process_events_until([&heard] { return heard.size() >= 3; }, 2000);
    EXPECT_EQ(heard, seen) << "the views hear every switch";
}

namespace {

// The three checks the canvas commands keep, as a menu would offer them.
struct CommandCheckRig
{
    explicit CommandCheckRig(MainWindow& window)
    {
        for (QAction* action : {&tiling, &guides, &crop})
            action->setCheckable(true);
        MainWindow::CommandChecks checks;
        checks.tiling = &tiling;
        checks.guides = &guides;
        checks.crop = &crop;
        window.SetCommandChecks(checks);
        mpWindow = &window;
    }
    ~CommandCheckRig() { mpWindow->SetCommandChecks(MainWindow::CommandChecks()); }

    QAction tiling{"Tiling"};
    QAction guides{"Lock on Guides"};
    QAction crop{"Crop"};
    MainWindow* mpWindow = nullptr;
};

} // namespace

TEST(MainWindowCanvasCommands, LockOnGuidesSetsTheFieldSnappingAndItsCheckFromAnyThread)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    PainterAquarelle* const p = rig.canvas->painter();
    CommandCheckRig checks(*rig.window);

    // Without a field editor the lock and its check still switch; the
    // artwork reader sets it from the painter thread.
    rig.canvas->Run([&rig] { rig.window->LockOnGuides(true); });
    EXPECT_TRUE(process_events_until([&checks] { return checks.guides.isChecked(); }, 2000));
    rig.window->LockOnGuides();
    EXPECT_FALSE(checks.guides.isChecked());

    auto const editor = std::make_unique<CoronaFieldEditor>(p);
    rig.canvas->Run([p, &editor] { p->BindEditors(p->GetEditor(), editor.get()); });
    struct Step
    {
        int set; // -1 toggles, else the value given
        bool locked;
    };
    Step const steps[] = {{-1, true}, {-1, false}, {1, true}, {1, true}, {-1, false}, {0, false}};
    for (Step const& step : steps) {
        if (step.set < 0)
            rig.window->LockOnGuides();
        else
            rig.canvas->Run([&rig, step] { rig.window->LockOnGuides(step.set == 1); });
        process_events_until([&] { return checks.guides.isChecked() == step.locked; }, 2000);
        EXPECT_EQ(editor->GetSnapType(),
                  step.locked ? CoronaFieldEditor_SnapType::FIELDS_AND_GRID : CoronaFieldEditor_SnapType::NONE);
        EXPECT_EQ(checks.guides.isChecked(), step.locked);
    }
    rig.canvas->Run([p] { p->BindEditors(p->GetEditor(), nullptr); });
}

TEST(MainWindowCanvasCommands, CropSwitchesTheFieldEditorsCropModeAndItsCheck)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    PainterAquarelle* const p = rig.canvas->painter();
    CommandCheckRig checks(*rig.window);
    rig.window->CropPicture(); // no field editor: nothing to switch
    EXPECT_FALSE(checks.crop.isChecked());

    auto const editor = std::make_unique<CoronaFieldEditor>(p);
    rig.canvas->Run([p, &editor] { p->BindEditors(p->GetEditor(), editor.get()); });
    for (bool const expected : {true, false, true}) {
        rig.window->CropPicture();
        EXPECT_EQ(editor->IsCropMode(), expected);
        EXPECT_EQ(checks.crop.isChecked(), expected);
    }
    EXPECT_FALSE(checks.guides.isChecked()) << "crop leaves the guides alone";
    rig.canvas->Run([p] { p->BindEditors(p->GetEditor(), nullptr); });
}

TEST(MainWindowCanvasCommands, TilingUndoneOnThePainterThreadMovesItsCheckOnTheGuiThread)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    rig.canvas->Run([&] { rig.canvas->painter()->mArtwork.mpImageOneFrame.reset(new ImageOneFrameFloat(64, 48, nullptr)); });
    ImageOneFrame* const frame = rig.canvas->painter()->GetImageOneFrame();
    CommandCheckRig checks(*rig.window);
    for (int i = 0; i < 2; ++i) {
        rig.canvas->Run([&rig] { rig.window->SetTiling(); });
        bool const tiling = frame->mTiling;
        EXPECT_TRUE(process_events_until([&] { return checks.tiling.isChecked() == tiling; }, 2000)) << i;
    }
}

TEST(MainWindowCanvasCommands, AcceptedPreferencesRefreshEveryPanelsShortcutHintsAndColourSensitivity)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    KeyboardActionManager& keys = KeyboardActionManager::GetInstance();
    struct Case
    {
        char const* action;
        char const* key;
        std::function<QString()> tip;
        char const* before;
        char const* after;
    };
    MainWindow& window = *rig.window;
    std::vector<Case> const cases = {
        {"mix_mode", "M", [&window] { return window.GetPanelColors()->GetForm()->buttonMixColor->toolTip(); },
         "Mix Color (X)", "Mix Color (M)"},
        {"select_pencil", "P",
         [&window] { return window.GetPanelBrushes()->GetButton(ToolId::AQUARELLE_PAINT_PENCIL)->toolTip(); },
         "Pencil (B)", "Pencil (P)"},
        {"menuView_zoom_in", "F9", [&window] { return window.GetPanelNavigator()->GetUi()->buttonZoomIn->toolTip(); },
         "Zoom in (+)", "Zoom in (F9)"},
        {"menuLayers_clear_layer", "F10",
         [&window] { return window.GetPanelLayers()->GetUi()->buttonClean->toolTip(); }, "Clear Layer (Del)",
         "Clear Layer (F10)"},
    };
    for (Case const& c : cases) {
        KeyboardActionManager::ActionPtr const action = keys.GetAction(c.action);
        ASSERT_TRUE(action) << c.action;
        if (c.before)
            EXPECT_EQ(c.tip().toStdString(), c.before);
        action->SetShortcut(c.key, PointerType::NONE);
        EXPECT_NE(c.tip().toStdString(), c.after) << "not before the preferences are accepted";
    }
    Settings().setValue("palette/adjust_color_sensitivity", 9);
    float const step = window.GetPanelGradients()->GetKeyboardStepFraction();

    window.OnPreferencesAccepted();
    for (Case const& c : cases)
        EXPECT_EQ(c.tip().toStdString(), c.after) << c.action;
    EXPECT_FLOAT_EQ(window.GetPanelGradients()->GetKeyboardStepFraction(), 0.02f);
    EXPECT_NE(step, 0.02f);
    for (Case const& c : cases)
        keys.GetAction(c.action)->SetShortcut(keys.GetAction(c.action)->GetDefaultShortcut(), PointerType::NONE);
}

TEST(MainWindowCanvasCommands, LayerCountChangeFromThePainterThreadEnablesNewAndDuplicate)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    std::vector<QAction*> actions;
    for (char const* id : {"menuLayers_new_layer", "menuLayers_duplicate_layer"}) {
        QAction* const action = rig.window->GetMenu()->GetAction(id);
        ASSERT_NE(action, nullptr) << id;
        action->setEnabled(false);
        actions.push_back(action);
    }
    rig.canvas->Run([&rig] { rig.window->OnLayersCountChanged(); });
    EXPECT_TRUE(process_events_until([&] { return actions[0]->isEnabled() && actions[1]->isEnabled(); }, 2000));
}

TEST(MainWindowCanvasCommands, StrokesWithAPaintBrushPutTheColourInTheRecentRow)
{
    WindowRig rig;
    rig.canvas->SetUpCore();
    PainterAquarelle* const p = rig.canvas->painter();
    ToolManager* const tools = p->GetBrushManager();
    ColorsModel* const recent = rig.window->GetPanelColors()->GetRecentModel();
    QColor const current = rig.window->GetPanelGradients()->GetCurrentColor();
    struct Case
    {
        ToolId::Enum tool;
        int added;
    };
    Case const cases[] = {
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, 1}, {ToolId::AQUARELLE_PAINT_AIRBRUSH, 1},
        {ToolId::AQUARELLE_ERASER, 0},           {ToolId::AQUARELLE_BLEND, 0},
        {ToolId::PICK_COLOR, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.tool));
        recent->Clear();
        tools->SelectBrush(c.tool);
        rig.canvas->Run([p] { p->ProcessEventsBuffer(true); }); // the painter's loop is not running
        ASSERT_EQ(tools->mActiveId.load(), c.tool);
        rig.canvas->Run([p] { emit p->DrawingStarted(); });
        process_events_until([&] { return recent->rowCount() > 0; }, c.added ? 2000 : 200);
        ASSERT_EQ(recent->rowCount(), c.added);
        if (c.added)
            EXPECT_EQ(recent->GetColor(0).mColor.rgb(), current.rgb());
    }
}

TEST(MainWindowCanvasCommands, RenderChecksFollowTheRenderWithoutSignallingAndKeepTheirBlocking)
{
    WindowRig rig;
    QAction render("Render"), animation("Render Animation");
    int toggles = 0;
    for (QAction* action : {&render, &animation}) {
        action->setCheckable(true);
        QObject::connect(action, &QAction::toggled, [&toggles] { ++toggles; });
    }
    rig.window->OnRenderButtonToggled(true); // no actions yet: nothing to check
    MainWindow::CommandChecks checks;
    checks.render = &render;
    checks.renderAnimation = &animation;
    rig.window->SetCommandChecks(checks);
    struct Case
    {
        void (MainWindow::*slot)(bool);
        QAction* action;
        bool blockedBefore;
    };
    Case const cases[] = {
        {&MainWindow::OnRenderButtonToggled, &render, false},
        {&MainWindow::OnRenderAnimToggled, &animation, false},
        {&MainWindow::OnRenderButtonToggled, &render, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.action->text().toStdString() + (c.blockedBefore ? ", blocked" : ""));
        c.action->blockSignals(c.blockedBefore);
        for (bool const on : {true, false}) {
            (rig.window.get()->*c.slot)(on);
            EXPECT_EQ(c.action->isChecked(), on);
        }
        EXPECT_EQ(c.action->signalsBlocked(), c.blockedBefore);
        c.action->blockSignals(false);
    }
    EXPECT_EQ(toggles, 0);
    EXPECT_FALSE(render.isChecked() || animation.isChecked());
    rig.window->SetCommandChecks(MainWindow::CommandChecks());
}

#include "main_window_canvas_commands_test.moc"
