#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "common/core/dpi_manager.h"
#include "common/qt/timeline/timeline_dock.h"
#include "common/qt/tools/panel_brushes.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/tools/tool_keyboard_actions.h"
#include "common/qt/tools/ui_panel_brushes.h"
#include "main_window_rig.h"
#include "scoped_dpi.h"
#include "settings/application_info.h"
#include "test_support.h"
#include "undo/action.h"

namespace {

// The keyboard actions the window builds: a layer menu with the transform
// command and the tool keys, from the built-in set.
struct KeyboardRig
{
    KeyboardRig()
    {
        QMenu* const layers = bar.addMenu("&Layer");
        move = layers->addAction("&Transform Layer");
        move->setProperty("id", "menuLayers_move");
        move->setShortcuts({QKeySequence("Ctrl+T"), QKeySequence("Ctrl+Shift+T")});
        KeyboardActionManager::GetInstance().Init(&bar);
        add_tool_keyboard_actions(nullptr);
    }
    ~KeyboardRig() { KeyboardActionManager::GetInstance().Init(nullptr); }
    QMenuBar bar;
    QAction* move = nullptr;
};

struct CountingUndo : Action
{
    explicit CountingUndo(int* undone) : Action(1), mpUndone(undone) {}
    void Undo() override { ++*mpUndone; }
    void Redo() override {}
    void PrintName() const override {}
    int GetType() const override { return 1; }
    int WorksOnLayerWithId() const override { return 0; }
    int* mpUndone;
};

} // namespace

TEST(ToolsPanel, TheWidthChoosesTheOrientationAtS196AndS394)
{
    ScopedDpi dpi(ScopedDpi::Base);
    PanelBrushes panel(nullptr, false);
    panel.show();
    struct Case
    {
        float multiplier;
        int width;
        LayoutOrientation::Enum orientation;
    };
    Case const cases[] = {
        {1, 195, LayoutOrientation::VERTICAL},   {1, 196, LayoutOrientation::TWO_ROWS},
        {1, 393, LayoutOrientation::TWO_ROWS},   {1, 394, LayoutOrientation::HORIZONTAL},
        {2, 391, LayoutOrientation::VERTICAL},   {2, 392, LayoutOrientation::TWO_ROWS},
        {2, 787, LayoutOrientation::TWO_ROWS},   {2, 788, LayoutOrientation::HORIZONTAL},
        {1, 195, LayoutOrientation::VERTICAL},
    };
    for (Case const c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x" << c.multiplier);
        DpiManager::GetInstance().SetDpiMultiplier(c.multiplier);
        QCoreApplication::processEvents();
        panel.setMinimumSize(0, 0);
        panel.resize(c.width, 800);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.GetLayoutOrientation(), c.orientation);
        EXPECT_EQ(panel.GetLayoutNumber(), int(c.orientation));
    }
}

TEST(ToolsPanel, AColumnStacksLandscapePaintButtonsAndRowsRestoreThePortraitOnes)
{
    ScopedDpi dpi(ScopedDpi::Base);
    PanelBrushes panel(nullptr, false);
    panel.show();
    Ui_PanelBrushes const& ui = *panel.GetUi();
    QPushButton* const paint[] = {ui.buttonPaintWatercolor, ui.buttonPaintAcrylic, ui.buttonPaintPastel,
                                  ui.buttonPaintPencil,     ui.buttonPaintInk,     ui.buttonPaintMarker,
                                  ui.buttonPaintAirbrush,   ui.buttonToolEraser};
    struct Case
    {
        int width;
        QSize button;
        bool land;
    };
    for (Case const c : {Case{150, QSize(64, 24), true}, Case{300, QSize(24, 64), false},
                         Case{150, QSize(64, 24), true}, Case{500, QSize(24, 64), false}}) {
        SCOPED_TRACE(c.width);
        panel.setMinimumSize(0, 0);
        panel.resize(c.width, 800);
        QCoreApplication::processEvents();
        for (QPushButton* const button : paint) {
            EXPECT_EQ(button->size(), c.button) << button->objectName().toStdString();
            EXPECT_EQ(button->styleSheet().contains("-land"), c.land);
            EXPECT_TRUE(button->styleSheet().contains(":checked"));
        }
        EXPECT_EQ(ui.framePaintModes->styleSheet().contains("x2: 1, y2: 0"), c.land) << "the gradient runs across";
    }
    EXPECT_TRUE(ui.buttonPaintAirbrush->styleSheet().contains("vel-brush-spray-off.png"));
}

TEST(ToolsPanel, AFixedLayoutKeepsTwoRowsUntilTheHoldIsReleased)
{
    ScopedDpi dpi(ScopedDpi::Base);
    PanelBrushes panel(nullptr, true);
    panel.show();
    panel.setMinimumSize(0, 0);
    panel.resize(150, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.GetLayoutOrientation(), LayoutOrientation::TWO_ROWS);
    EXPECT_TRUE(panel.GetUi()->buttonPaintWatercolor->styleSheet().isEmpty()) << "the application's images show";
    panel.SetPressedOnDock(false);
    EXPECT_EQ(panel.GetLayoutOrientation(), LayoutOrientation::VERTICAL);
}

TEST(ToolsPanel, TooltipsCarryTheDefaultShortcuts)
{
    KeyboardRig keys;
    PanelBrushes panel(nullptr, false);
    panel.UpdateShortcutTooltips();
    struct Case
    {
        ToolId::Enum tool;
        char const* tip;
    };
    // On this platform the Control key reads "Ctrl".
    Case const cases[] = {
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, "Watercolor (B)"},
        {ToolId::AQUARELLE_PAINT_ACRYLIC, "Acrylic (B)"},
        {ToolId::AQUARELLE_PAINT_INK, "Ink Pen (B)"},
        {ToolId::AQUARELLE_PAINT_PENCIL, "Pencil (B)"},
        {ToolId::AQUARELLE_PAINT_PASTEL, "Pastel (B)"},
        {ToolId::AQUARELLE_PAINT_MARKER, "Marker (B)"},
        {ToolId::AQUARELLE_PAINT_AIRBRUSH, "Airbrush (B)"},
        {ToolId::AQUARELLE_ERASER, "Eraser (E)"},
        {ToolId::AQUARELLE_BLEND, "Blend (N)"},
        {ToolId::AQUARELLE_SMUDGE, "Smudge (S)"},
        {ToolId::AQUARELLE_WET, "Water (W)"},
        {ToolId::AQUARELLE_DRY, "Dry (D)"},
        {ToolId::AQUARELLE_BLOW, "Blow (O)"},
        {ToolId::PICK_COLOR, "Pick Color (I / X)"},
        {ToolId::TRANSFORM, "Transform (T / Ctrl+T)"},
    };
    for (Case const c : cases)
        EXPECT_EQ(panel.GetButton(c.tool)->toolTip().toStdString(), c.tip) << c.tool;
    EXPECT_EQ(panel.GetUndoButton()->toolTip(), "Undo");
    EXPECT_EQ(keys.move->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+T"), QKeySequence("Ctrl+Shift+T")}))
        << "the tool keys leave the menu commands' own shortcuts";

    // A medium with its own key: only its tooltip changes.
    KeyboardActionManager::GetInstance().GetAction("select_pencil")->SetShortcut("P", PointerType::NONE);
    panel.UpdateShortcutTooltips();
    EXPECT_EQ(panel.GetButton(ToolId::AQUARELLE_PAINT_PENCIL)->toolTip(), "Pencil (P)");
    EXPECT_EQ(panel.GetButton(ToolId::AQUARELLE_PAINT_INK)->toolTip(), "Ink Pen (B)");
}

TEST(ToolsPanel, TheToolKeysSelectTheirTools)
{
    Settings().setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
    WindowRig rig;
    rig.canvas->SetUpCore();
    ToolManager* const tools = rig.canvas->painter()->GetBrushManager();
    add_tool_keyboard_actions(rig.canvas->painter());
    KeyboardActionManager& keys = KeyboardActionManager::GetInstance();
    struct Case
    {
        Qt::Key key;
        ToolId::Enum tool;
    };
    Case const cases[] = {
        {Qt::Key_E, ToolId::AQUARELLE_ERASER}, {Qt::Key_N, ToolId::AQUARELLE_BLEND},
        {Qt::Key_S, ToolId::AQUARELLE_SMUDGE}, {Qt::Key_W, ToolId::AQUARELLE_WET},
        {Qt::Key_D, ToolId::AQUARELLE_DRY},    {Qt::Key_O, ToolId::AQUARELLE_BLOW},
        {Qt::Key_I, ToolId::PICK_COLOR},       {Qt::Key_B, ToolId::AQUARELLE_PAINT_WATERCOLOR},
        {Qt::Key_X, ToolId::PICK_COLOR},
    };
    for (Case const c : cases) {
        SCOPED_TRACE(c.tool);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
        EXPECT_TRUE(keys.HandleKeyPress(&press));
        keys.HandleKeyRelease(&release);
        EXPECT_EQ(tools->mSelectedId.load(), c.tool);
    }
    keys.Init(nullptr);
}

TEST(ToolsPanel, SelectingTheSimpleEraserOrFillLeavesTheCheckedButton)
{
    Settings().setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
    WindowRig rig;
    rig.canvas->SetUpCore();
    PanelBrushes* const panel = rig.window->GetPanelBrushes();
    ToolManager* const tools = rig.canvas->painter()->GetBrushManager();
    rig.canvas->Run([tools] { tools->SelectBrush(ToolId::AQUARELLE_BLOW); });
    ASSERT_TRUE(process_events_until([&] { return panel->GetCheckedTool() == ToolId::AQUARELLE_BLOW; }));
    for (ToolId::Enum const other : {ToolId::ERASER, ToolId::FILL, ToolId::TINDRA}) {
        rig.canvas->Run([tools, other] { tools->SelectBrush(other); });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->GetCheckedTool(), ToolId::AQUARELLE_BLOW) << other;
    }
}

TEST(ToolsPanel, UndoQueuesOnePainterUndoOnceThePainterIsReady)
{
    Settings().setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
    WindowRig rig;
    PanelBrushes* const panel = rig.window->GetPanelBrushes();
    PainterAquarelle* const painter = rig.canvas->painter();
    int undone = 0;
    panel->GetUndoButton()->click();
    rig.canvas->SetUpCore();
    rig.canvas->Run([&] {
        painter->GetActions()->Add(new CountingUndo(&undone));
        painter->MainLoop();
    });
    EXPECT_EQ(undone, 0) << "a click before the painter was ready is dropped";
    panel->GetUndoButton()->click();
    EXPECT_EQ(undone, 0) << "never on the GUI thread";
    rig.canvas->Run([&] { painter->MainLoop(); });
    EXPECT_EQ(undone, 1);
    rig.canvas->Run([&] { painter->MainLoop(); });
    EXPECT_EQ(undone, 1) << "queued once";
}

TEST(ToolsPanel, DockingAtTheTopOrBottomWidensThePanelAndFloatingNarrowsIt)
{
    ScopedDpi dpi(ScopedDpi::Base);
    PanelBrushes panel(nullptr, false);
    panel.DockLocationChanged(Qt::BottomDockWidgetArea);
    EXPECT_EQ(panel.minimumWidth(), 394);
    panel.Undock(true);
    EXPECT_EQ(panel.minimumWidth(), 67);
    panel.DockLocationChanged(Qt::TopDockWidgetArea);
    EXPECT_EQ(panel.minimumWidth(), 394);
    panel.DockLocationChanged(Qt::RightDockWidgetArea);
    EXPECT_EQ(panel.minimumWidth(), 67);
}

TEST(ToolsPanel, AStoredPaintMediumIsCheckedAtTheStart)
{
    Settings().setValue("tools/selected_tool_id", int(ToolId::AQUARELLE_PAINT_MARKER));
    PanelBrushes marker(nullptr, false);
    EXPECT_EQ(marker.GetCheckedTool(), ToolId::AQUARELLE_PAINT_MARKER);
    Settings().setValue("tools/selected_tool_id", int(ToolId::AQUARELLE_BLEND));
    PanelBrushes blend(nullptr, false);
    EXPECT_EQ(blend.GetCheckedTool(), ToolId::AQUARELLE_PAINT_WATERCOLOR) << "only media are taken";
    Settings().remove("tools/selected_tool_id");
}

TEST(ToolsPanel, TheToolsDockResizedInTheWindowRearrangesThePanel)
{
    ScopedDpi dpi(ScopedDpi::Base);
    Settings().setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
    WindowRig rig;
    rig.window->show();
    rig.canvas->SetUpCore();
    PanelBrushes* const panel = rig.window->GetPanelBrushes();
    panel->SetPressedOnDock(false);
    // The timeline under the canvas needs more width than the test screen
    // leaves beside a Tools dock 420 wide.
    rig.window->GetTimelineDock()->hide();
    QDockWidget* const dock = rig.window->GetDocks()[0];
    for (int width : {190, 300, 420, 300}) {
        rig.window->resizeDocks({dock}, {width}, Qt::Horizontal);
        ASSERT_TRUE(process_events_until([&] { return std::abs(dock->width() - width) <= 4; })) << dock->width();
        QCoreApplication::processEvents();
        LayoutOrientation::Enum const expected = panel->width() < 196   ? LayoutOrientation::VERTICAL
                                                 : panel->width() < 394 ? LayoutOrientation::TWO_ROWS
                                                                        : LayoutOrientation::HORIZONTAL;
        EXPECT_EQ(panel->GetLayoutOrientation(), expected) << "panel " << panel->width() << " in a dock " << width;
    }
}
