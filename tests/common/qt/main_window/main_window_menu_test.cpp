#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <memory>

#include "common/painter/headless_painter.h"
#include "common/painter/memory_pool.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/dot_brush.h"
#include "common/qt/main_window/main_window_menu.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "parameters/singleton.h"
#include "test_support.h"
#include "undo/action_brush_stroke_bitmap.h"

namespace {

// A window with some of the main window's slots; the others are missing, so
// their commands must be disabled.
class PartialWindow : public QMainWindow
{
    Q_OBJECT
public:
    QStringList calls;

public slots:
    void CreateNewArtwork() { calls << "new"; }
    void OpenArtwork() { calls << "open"; }
    void OpenRecentArtwork() { calls << "recent"; }
    void SaveFile() { calls << "save"; }
    void SaveFileAs() { calls << "save as"; }
    void SaveFileIterative() { calls << "iterative"; }
    void TurnCursorOnOff() { calls << "cursor"; }
    void StayOnTop() { calls << "top"; }
    void ShowPanels() { calls << "panels"; }
    void SetDefault() { calls << "default"; }
};

// A painter that is never set up, for the menus alone.
struct MenuRig
{
    PartialWindow window;
    TestPainter painter;
    std::unique_ptr<MainWindowMenu> menu;
    QMenuBar* bar = nullptr;

    explicit MenuRig(MainWindowMenuTargets targets = {})
    {
        targets.window = &window;
        if (!targets.painter)
            targets.painter = &painter;
        menu = std::make_unique<MainWindowMenu>(targets);
        bar = new QMenuBar(&window);
        menu->Fill(bar);
        window.setMenuBar(bar);
    }
};

QKeySequence K(char const* text) { return QKeySequence(QString(text), QKeySequence::PortableText); }

// The keys as an action holds them: one bound twice would be ambiguous to Qt
// and run nothing (Close is Ctrl+W under X11, beside Quit's written Ctrl+W).
QList<QKeySequence> once(QList<QKeySequence> const& keys)
{
    QList<QKeySequence> kept;
    for (QKeySequence const& key : keys) {
        if (key.isEmpty() || !kept.contains(key))
            kept << key;
    }
    return kept;
}

TEST(MainWindowMenu, CommandTableIdsTextsShortcutsAndEnabledState)
{
    struct Row
    {
        char const* id;
        char const* text;
        QList<QKeySequence> shortcuts;
        char const* defaultSet;
        bool pref;
        int check; // 0 not checkable, 1 unchecked, 2 checked
        bool enabled;
    };
    // An empty sequence is no shortcut: Qt keeps none of it.
    QList<QKeySequence> const empty;
    Row const rows[] = {
        {"menuFile_new", "&New...", {QKeySequence::New}, "Ctrl+N", true, 0, true},
        {"menuFile_open", "&Open...", {QKeySequence::Open}, "Ctrl+O", true, 0, true},
        {"menuFile_save", "&Save", {QKeySequence::Save}, "Ctrl+S", true, 0, true},
        {"menuFile_save_as", "Save &As...", {K("Ctrl+Shift+S")}, "Ctrl+Shift+S", true, 0, true},
        {"menuFile_save_iterative", "Iterative &Save ", {K("Ctrl+Alt+S")}, "Ctrl+Alt+S", true, 0, true},
        {"menuFile_import", "&Import...", {K("Ctrl+Shift+O")}, "Ctrl+Shift+O", true, 0, false},
        {"menuFile_publish", "&Publish...", empty, "", true, 0, false},
        {"menuFile_publish_prefs", "&Publish Preferences...", empty, "", false, 0, false},
        {"menuFile_preferences", "P&references...", {K("Ctrl+,")}, "Ctrl+,", true, 0, false},
        {"menuFile_quit", "&Quit", {K("Ctrl+W"), QKeySequence::Quit, QKeySequence::Close}, "Ctrl+W", false, 0, true},
        {"menuEdit_undo", "&Undo", {K("Ctrl+Z")}, "Ctrl+Z", true, 0, true},
        {"menuEdit_redo", "&Redo", {K("Ctrl+Shift+Z")}, "Ctrl+Shift+Z", true, 0, true},
        {"menuLayers_new_layer", "&New Layer", empty, "", true, 0, false},
        {"menuLayers_duplicate_layer", "&Duplicate Layer", empty, "", true, 0, false},
        {"menuLayers_merge_layer", "&Merge Layers", empty, "", true, 0, false},
        {"menuLayers_delete_layer", "&Remove Layer", empty, "", true, 0, false},
        {"menuLayers_show_layer", "&Show Layer", empty, "", true, 1, false},
        {"menuLayers_do_render_structure", "&Tracing Layer", empty, "", true, 1, true},
        {"menuLayers_enable_color_tracing", "&Use Color Tracing", empty, "", true, 1, true},
        {"menuLayers_move", "&Transform Layer", {K("Ctrl+T")}, "Ctrl+T", true, 0, false},
        {"menuLayers_clear_layer", "&Clear Layer", {K("Del")}, "Del", true, 0, true},
        {"menuView_zoom_in", "Zoom &In",
         {K("+"), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn, QKeySequence(Qt::CTRL + Qt::Key_Equal)}, "+", true, 0,
         true},
        {"menuView_zoom_out", "Zoom &Out", {K("-"), QKeySequence::ZoomOut}, "-", true, 0, true},
        {"menuView_zoom_100", "Zoom &100%", {K("0"), QKeySequence(Qt::CTRL + Qt::Key_0)}, "0", true, 0, true},
        {"menuView_zoom_fit", "&Fit to Screen", {K(".")}, ".", true, 0, true},
        {"menuView_greyscale_view", "&Greyscale", {K("G")}, "G", true, 1, true},
        {"menuView_cursor", "&Show Cursor", empty, "", true, 2, true},
        {"menuWindow_stay_on_top", "&Stay on Top", empty, "", true, 1, true},
        {"menuWindow_panel_brushes", "Tools", {}, "", true, 1, false},
        {"menuWindow_panel_controls", "Properties", {}, "", true, 1, false},
        {"menuWindow_panel_gradients", "Color", {}, "", true, 1, false},
        {"menuWindow_panel_colors", "Color Set", {}, "", true, 1, false},
        {"menuWindow_panel_tilt", "Tilt", {}, "", true, 1, false},
        {"menuWindow_panel_navigator", "Navigator", {}, "", true, 1, false},
        {"menuWindow_panel_layers", "Layers", {}, "", true, 1, false},
        {"menuWindow_panel_timeline", "Timeline", {}, "", true, 1, false},
        {"menuWindow_show_panels", "&Show &Panels    Tab", empty, "", false, 1, true},
        {"menuWindow_set_default", "Reset to Default", empty, nullptr, false, 0, true},
        {"menuHelp_help", "&Help", {QKeySequence::HelpContents}, "F1", true, 0, false},
        {"menuHelp_feedback", "&Send Feedback...", empty, "", true, 0, false},
        {"menuHelp_website", "Vellora &Website", empty, "", true, 0, false},
        {"menuHelp_tutorial", "Intro &Tutorial", empty, "", true, 0, false},
        {"menuHelp_about", "&About Vellora", empty, "", false, 0, false},
        {"menuHelp_show_sys_folder", "&Show Library Folder...", empty, "", true, 0, false},
    };

    MenuRig rig;
    std::vector<QString> ids;
    for (Row const& row : rows)
        ids.push_back(row.id);
    EXPECT_EQ(rig.menu->GetIds(), ids);

    // The menus in order, each with its title.
    QStringList titles;
    for (QAction* action : rig.bar->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Layer", "&View", "&Window", "&Help"}));

    QList<QAction*> const windowActions = rig.window.actions();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.id);
        QAction* const action = rig.menu->GetAction(row.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), row.text);
        EXPECT_EQ(action->property("show_in_pref").toBool(), row.pref);
        EXPECT_EQ(action->isCheckable(), row.check != 0);
        EXPECT_EQ(action->isChecked(), row.check == 2);
        EXPECT_EQ(action->isEnabled(), row.enabled);
        EXPECT_TRUE(windowActions.contains(action));
        if (QString(row.id).startsWith("menuWindow_panel_"))
            continue;
        EXPECT_EQ(action->shortcuts(), once(row.shortcuts));
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut);
        EXPECT_EQ(action->property("name").toString(), MainWindowMenu::NameOfText(row.text));
    }

    // The keyboard actions take the commands; the built-in set gives each the
    // one shortcut of its default column, and "Reset to Default" has none.
    KeyboardActionManager& keys = KeyboardActionManager::GetInstance();
    keys.Init(rig.bar);
    ASSERT_TRUE(keys.LoadSet(KeyboardActionManager::DEFAULT_SET_FILE));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.id);
        QAction* const action = rig.menu->GetAction(row.id);
        ASSERT_NE(keys.GetAction(row.id), nullptr);
        if (!row.defaultSet)
            EXPECT_EQ(action->shortcuts(), once(row.shortcuts));
        else if (!*row.defaultSet)
            EXPECT_TRUE(action->shortcuts().isEmpty());
        else
            EXPECT_EQ(action->shortcuts(), QList<QKeySequence>{QKeySequence(row.defaultSet, QKeySequence::NativeText)});
    }
    keys.Init(nullptr);
}

TEST(MainWindowMenu, NamesDropMnemonicsAndEllipses)
{
    struct Row
    {
        char const* text;
        char const* name;
    };
    for (Row const row : {Row{"Save &As...", "Save As"}, Row{"&Show &Panels    Tab", "Show Panels    Tab"},
                          Row{"Iterative &Save ", "Iterative Save "}, Row{"P&references...", "Preferences"},
                          Row{"&Quit", "Quit"}, Row{"&About Vellora", "About Vellora"}, Row{"Zoom &100%", "Zoom 100%"}})
        EXPECT_EQ(MainWindowMenu::NameOfText(row.text), row.name) << row.text;
}

TEST(MainWindowMenu, CommandsReachTheWindowAndRecentFilesWaitHidden)
{
    MenuRig rig;
    for (char const* id : {"menuFile_new", "menuFile_open", "menuFile_save", "menuFile_save_as",
                           "menuFile_save_iterative", "menuView_cursor", "menuWindow_show_panels"})
        rig.menu->GetAction(id)->trigger();
    EXPECT_EQ(rig.window.calls,
              (QStringList{"new", "open", "save", "save as", "iterative", "cursor", "panels"}));
    // A disabled command does nothing.
    rig.menu->GetAction("menuFile_import")->trigger();
    EXPECT_EQ(rig.window.calls.size(), 7);

    ASSERT_EQ(rig.menu->mRecentFileActions.size(), 15u);
    for (QAction* action : rig.menu->mRecentFileActions) {
        EXPECT_FALSE(action->isVisible());
        EXPECT_TRUE(action->property("id").isNull());
        EXPECT_TRUE(action->text().isEmpty());
    }
    rig.menu->mRecentFileActions[0]->trigger();
    EXPECT_EQ(rig.window.calls.back(), "recent");
    // The submenu sits right after Open.
    QList<QAction*> const file = rig.bar->actions()[0]->menu()->actions();
    EXPECT_EQ(file[1]->property("id").toString(), "menuFile_open");
    EXPECT_EQ(file[2]->menu(), rig.menu->mMenuRecent);
    EXPECT_EQ(file[2]->text(), "Open &Recent");
}

TEST(MainWindowMenu, PanelTogglesAreTheDocksOwnActions)
{
    QMainWindow host;
    std::vector<QWidget*> panels;
    MainWindowMenuTargets targets;
    char const* const titles[] = {"Tools", "Properties", "Color", "Color Set", "Tilt", "Navigator", "Layers"};
    for (int i = 0; i < 7; ++i) {
        auto* const dock = new QDockWidget(titles[i], &host);
        targets.panels[i] = new QWidget(dock);
        dock->setWidget(targets.panels[i]);
    }
    MenuRig rig(targets);
    QAction* const layers = rig.menu->GetAction("menuWindow_panel_layers");
    auto* const dock = qobject_cast<QDockWidget*>(targets.panels[6]->parentWidget());
    EXPECT_EQ(layers, dock->toggleViewAction());
    EXPECT_TRUE(layers->isEnabled());
    EXPECT_EQ(layers->property("name").toString(), "Layers");
    EXPECT_TRUE(rig.window.actions().contains(layers));
}

TEST(MainWindowMenu, UndoGoesThroughThePaintersQueueAndRestoresThePixels)
{
    HeadlessPainter headless;
    std::unique_ptr<DotBrush> brush;
    LayerBitmap* layer = nullptr;
    headless.Run([&] {
        Painter& painter = *headless.painter();
        install_core(painter);
        brush = std::make_unique<DotBrush>(&painter);
        painter.mArtwork.mpBrushManager->AddTool(ToolId::SIMPLE, brush.get());
        painter.mArtwork.mpBrushManager->SelectBrush(ToolId::SIMPLE);
        painter.ProcessEventsBuffer(false);
        layer = dynamic_cast<LayerBitmap*>(painter.GetLayerManager()->GetCurrentLayer());
        Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance().CopyFrom(layer->mpImage);
        // One stroke of three dots.
        brush->StartDrawing();
        painter.GetStrokeSession()->OpenActionBitmap(std::make_unique<ActionBrushStrokeBitmap>(
            layer->GetId(), painter.GetLayerManager(), 0, std::vector<ColorA8>()));
        for (int i = 0; i < 3; ++i) {
            painter.PushToEventsBuffer(EventsBuffer::Event(1, [] {}));
            painter.MainLoop();
        }
        brush->StopDrawing();
        painter.MainLoop();
    });
    ASSERT_EQ(headless.painter()->GetActions()->GetCount(), 1);
    std::vector<ColorA8> painted(layer->mpImage->mpPixels, layer->mpImage->mpPixels + 16);
    EXPECT_EQ(painted[12], ColorA8(0, 0, 0, 255));

    QMainWindow window;
    MainWindowMenuTargets targets;
    targets.window = &window;
    targets.painter = headless.painter();
    MainWindowMenu menu(targets);
    QMenuBar bar(&window);
    headless.Run([] {});
    menu.Fill(&bar);
    // Tracing Layer's listener registration is queued too: run it first.
    headless.Run([&] { headless.painter()->MainLoop(); });

    menu.GetAction("menuEdit_undo")->trigger();
    // Queued, not run on this thread.
    EXPECT_EQ(layer->mpImage->mpPixels[12], ColorA8(0, 0, 0, 255));
    headless.Run([&] { headless.painter()->MainLoop(); });
    for (int x = 10; x <= 12; ++x)
        EXPECT_EQ(layer->mpImage->mpPixels[x], ColorA8(255, 255, 255, 255)) << x;

    menu.GetAction("menuEdit_redo")->trigger();
    headless.Run([&] { headless.painter()->MainLoop(); });
    EXPECT_EQ(std::vector<ColorA8>(layer->mpImage->mpPixels, layer->mpImage->mpPixels + 16), painted);

    headless.Run([&] {
        headless.painter()->mArtwork.mpBrushManager.reset();
        brush.reset();
    });
}

TEST(MainWindowMenu, LayerChecksFollowTheCurrentLayer)
{
    HeadlessPainter headless;
    headless.Run([&] { install_core(*headless.painter()); });
    QMainWindow window;
    MainWindowMenuTargets targets;
    targets.window = &window;
    targets.painter = headless.painter();
    MainWindowMenu menu(targets);
    QMenuBar bar(&window);
    menu.Fill(&bar);
    headless.Run([&] { headless.painter()->MainLoop(); });
    // Called at once for the current layer: visible, not a reference.
    ASSERT_TRUE(process_events_until([&] { return menu.mActionShowLayer->isChecked(); }, 60000));
    EXPECT_FALSE(menu.mActionTracingLayer->isChecked());

    // Tracing Layer flips the current layer's reference flag, on the painter
    // thread at its next pass; twice restores it.
    Layer* const layer = headless.painter()->GetLayerManager()->GetCurrentLayer();
    menu.mActionTracingLayer->trigger();
    headless.Run([&] { headless.painter()->MainLoop(); });
    EXPECT_TRUE(layer->GetParameters().GetBool(LayerParameterIds::IS_REFERENTIAL)->mValue);
    ASSERT_TRUE(process_events_until([&] { return menu.mActionTracingLayer->isChecked(); }, 60000));
    menu.mActionTracingLayer->trigger();
    headless.Run([&] { headless.painter()->MainLoop(); });
    EXPECT_FALSE(layer->GetParameters().GetBool(LayerParameterIds::IS_REFERENTIAL)->mValue);
    ASSERT_TRUE(process_events_until([&] { return !menu.mActionTracingLayer->isChecked(); }, 60000));

    // Greyscale and colour tracing work on the painter's flags.
    menu.GetAction("menuView_greyscale_view")->trigger();
    // The layer manager takes the flag on the painter thread.
    headless.Run([] {});
    EXPECT_TRUE(headless.painter()->GetLayerManager()->IsGrayscaleView());
    menu.mActionColorTracing->trigger();
    EXPECT_TRUE(headless.painter()->IsEnabledColorTracing());
    menu.SetUseColorTracing(false);
    EXPECT_FALSE(menu.mActionColorTracing->isChecked());
    EXPECT_FALSE(headless.painter()->IsEnabledColorTracing());
}

} // namespace

#include "main_window_menu_test.moc"
