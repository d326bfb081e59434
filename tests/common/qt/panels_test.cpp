#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QPushButton>

#include <atomic>
#include <memory>
#include <vector>

#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/qt/tools/panel_brushes.h"
#include "common/qt/tools/ui_panel_brushes.h"
#include "common/qt/colors/panel_gradients.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/qt/layers/layers_view.h"
#include "common/qt/layers/ui_panel_layers.h"
#include "common/qt/layers/panel_layers.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "common/qt/tools/panel_controls.h"
#include "common/qt/tools/ui_panel_brushes.h"
#include "common/qt/toolkit/color_button.h"
#include "common/core/color_qt.h"
#include "parameters/exec_in_thread.h"
#include "settings/application_info.h"
#include "main_window_rig.h"
#include "test_support.h"

namespace {

// A window whose painter core is set up, the tutorial already seen.
struct PaintingRig : WindowRig
{
    PaintingRig()
    {
        Settings settings;
        settings.setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
        settings.setValue("general/show_new_artwork", false);
        canvas->SetUpCore();
        tools = canvas->painter()->GetBrushManager();
    }

    ToolManager* tools = nullptr;
};

} // namespace

TEST(ToolsPanel, EachToolSixToNineteenIsSelectedByItsButtonAndTheButtonFollowsSelectionsMadeElsewhere)
{
    PaintingRig rig;
    PanelBrushes* const panel = rig.window->GetPanelBrushes();
    EXPECT_EQ(panel->GetCheckedTool(), ToolId::AQUARELLE_PAINT_WATERCOLOR) << "the tool selected at set-up";
    for (int id = ToolId::PICK_COLOR; id <= ToolId::AQUARELLE_DRY; ++id) {
        QAbstractButton* const button = panel->GetButton(ToolId::Enum(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->isEnabled()) << id;
        button->click();
        EXPECT_EQ(rig.tools->mSelectedId.load(), id);
        ASSERT_TRUE(process_events_until([&] { return panel->GetCheckedTool() == id; })) << id;
    }
    // Selections made on the painter thread, as keys and undo make them.
    for (int id = ToolId::AQUARELLE_DRY; id >= ToolId::PICK_COLOR; --id) {
        ToolManager* const tools = rig.tools;
        rig.canvas->Run([tools, id] { tools->SelectBrush(ToolId::Enum(id)); });
        ASSERT_TRUE(process_events_until([&] { return panel->GetCheckedTool() == id; })) << id;
        EXPECT_TRUE(panel->GetButton(ToolId::Enum(id))->isChecked());
    }
}

TEST(ToolsPanel, TheContentShowsOnceThePainterCoreIsThereAndAToolThePainterDidNotMakeKeepsItsButtonDisabled)
{
    WindowRig rig;
    PanelBrushes* const panel = rig.window->GetPanelBrushes();
    EXPECT_TRUE(panel->GetUi()->frame->isHidden());
    // A core whose tool manager lacks the blow tool.
    rig.canvas->SetUpCore();
    rig.canvas->Run([p = rig.canvas->painter()] { p->GetBrushManager()->AddTool(ToolId::AQUARELLE_BLOW, nullptr); });
    panel->PainterInitializationFinished();
    EXPECT_FALSE(panel->GetUi()->frame->isHidden());
    EXPECT_FALSE(panel->GetButton(ToolId::AQUARELLE_BLOW)->isEnabled());
    EXPECT_TRUE(panel->GetButton(ToolId::AQUARELLE_BLEND)->isEnabled());
    for (ToolId::Enum id : PanelBrushes::TOOLS)
        EXPECT_NE(panel->GetButton(id), nullptr) << id;
}

TEST(OptionsPanel, IsThePropertiesDocksContentWithItsResetInTheTitleBarAndStartsWithThePainterCore)
{
    WindowRig rig;
    QDockWidget* const dock = rig.window->GetDocks()[1];
    auto* const panel = qobject_cast<PanelControls*>(dock->widget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel, rig.window->GetPanelControls());
    auto* const titlebar = qobject_cast<TitlebarWidget*>(dock->titleBarWidget());
    ASSERT_NE(titlebar, nullptr);
    ASSERT_NE(panel->GetResetAction(), nullptr);
    EXPECT_TRUE(titlebar->GetMenu()->actions().contains(panel->GetResetAction()));
    EXPECT_FALSE(panel->IsPainterReady());
    rig.canvas->SetUpCore();
    EXPECT_TRUE(panel->IsPainterReady());
    // The painter selects elsewhere; the panel follows.
    ToolManager* const tools = rig.canvas->painter()->GetBrushManager();
    rig.canvas->Run([tools] { tools->SelectBrush(ToolId::PICK_COLOR); });
    ASSERT_TRUE(process_events_until([&] { return panel->GetCurrentTool() == ToolId::PICK_COLOR; }));
    EXPECT_EQ(titlebar->GetTitle(), Tool(ToolId::PICK_COLOR).GetName());
}

TEST(ColorPanel, AColourPickSetsTheBasicColourWithAlpha255InThePaletteAndThePanel)
{
    PaintingRig rig;
    PainterAquarelle* const painter = rig.canvas->painter();
    rig.canvas->Run([painter] { painter->SetBasicColor(QColor(10, 20, 30, 40)); });
    ColorA8 stored;
    rig.canvas->Run([&] { stored = painter->GetPalette()->mColor; });
    EXPECT_EQ(stored, qcolor_to_color(QColor(10, 20, 30, 255)));
    PanelGradients* const panel = rig.window->GetPanelGradients();
    ASSERT_TRUE(process_events_until([&] { return panel->GetBasicColor().red() == 10; }));
    EXPECT_EQ(panel->GetBasicColor(), QColor(10, 20, 30, 255));
}

TEST(ColorPanel, ColoursChosenOnThePanelWhileThePainterPicksEndWithSwatchAndPaintOnTheLastChoice)
{
    PaintingRig rig;
    PainterAquarelle* const painter = rig.canvas->painter();
    PanelGradients* const panel = rig.window->GetPanelGradients();
    Palette* const palette = painter->GetPalette();

    // The painter thread picks reds and paints a step after each, as a
    // stroke reads its colour, while the panel sets blues on the GUI thread.
    struct Painted
    {
        std::atomic<bool> done{false};
        std::vector<ColorA8> colours;
    };
    auto painted = std::make_shared<Painted>();
    exec_in_thread(painter->thread(), [painter, palette, painted] {
        for (int i = 0; i < 2000; ++i) {
            painter->SetBasicColor(QColor(50 + i % 200, 0, 0));
            palette->Update();
            painted->colours.push_back(palette->mColor);
        }
        painted->done = true;
    }, false, "");
    for (int j = 0; !painted->done; ++j)
        panel->ApplyBasicColor(QColor(0, 0, 50 + j % 200));
    // The last choice is made while the painter's swatch updates still wait.
    QColor const last(10, 20, 250);
    panel->ApplyBasicColor(last);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        rig.canvas->Run([] {});
    }
    QCoreApplication::processEvents();

    for (ColorA8 const& c : painted->colours) {
        bool const red = c.g == 0 && c.b == 0 && c.r >= 50;
        bool const blue = c.r == 0 && c.g == 0 && c.b >= 50;
        ASSERT_TRUE(c.a == 255 && (red || blue)) << int(c.r) << " " << int(c.g) << " " << int(c.b) << " " << int(c.a);
    }
    ColorA8 paint;
    rig.canvas->Run([&] {
        palette->Update();
        paint = palette->mColor;
    });
    EXPECT_EQ(paint, qcolor_to_color(last));
    EXPECT_EQ(panel->GetBasicColor(), last) << "the swatch shows the colour the brushes paint with";
}

TEST(ColorPanel, APickWhileThePickerIsHeldEndsTheHoldOnTheLastPaintBrush)
{
    PaintingRig rig;
    PainterAquarelle* const painter = rig.canvas->painter();
    ToolManager* const tools = rig.tools;
    rig.canvas->Run([&] {
        tools->SelectBrush(ToolId::AQUARELLE_PAINT_ACRYLIC);
        tools->SelectBrush(ToolId::AQUARELLE_BLEND);
        tools->HoldBrush(ToolId::PICK_COLOR);
        painter->SetBasicColor(QColor(200, 0, 0));
        tools->ReleaseHeldBrush();
    });
    EXPECT_EQ(tools->mSelectedId.load(), ToolId::AQUARELLE_PAINT_ACRYLIC);

    // The picker chosen normally changes no tool.
    rig.canvas->Run([&] {
        tools->SelectBrush(ToolId::PICK_COLOR);
        painter->SetBasicColor(QColor(0, 200, 0));
        emit painter->ColorClicked(QColor(0, 200, 0));
    });
    EXPECT_EQ(tools->mSelectedId.load(), ToolId::PICK_COLOR);
    EXPECT_EQ(tools->mHeldId.load(), ToolId::NONE);

    // The clicked colour alone applies the same rule.
    rig.canvas->Run([&] {
        tools->SelectBrush(ToolId::AQUARELLE_BLOW);
        tools->HoldBrush(ToolId::PICK_COLOR);
        emit painter->ColorClicked(QColor(0, 0, 200));
        tools->ReleaseHeldBrush();
    });
    EXPECT_EQ(tools->mSelectedId.load(), ToolId::AQUARELLE_PAINT_ACRYLIC);
}

TEST(ColorPanel, ThePaintersGradientHooksReadAndWriteThePanelsGradient)
{
    PaintingRig rig;
    PainterAquarelle* const painter = rig.canvas->painter();
    Gradient shades;
    shades.SetShadesOfColor(QColor(0, 90, 200));
    rig.canvas->Run([&] { painter->SetGradient(shades); });
    PanelGradients* const panel = rig.window->GetPanelGradients();
    ASSERT_TRUE(process_events_until([&] { return panel->GetGradient() == shades; }));
    Gradient read;
    rig.canvas->Run([&] { read = painter->GetGradient(); });
    EXPECT_TRUE(read == shades);
}

TEST(LayersPanel, ListsTheLayersAddsAWetLayerAboveTheCurrentOneAndShowsAndHidesLayers)
{
    PaintingRig rig;
    PanelLayers* const panel = rig.window->GetPanelLayers();
    LayersModel* const model = panel->GetLayersModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(rig.canvas->painter()->GetLayersModel(), model);
    ASSERT_TRUE(process_events_until([&] { return model->rowCount() == 1; }));
    QPushButton* const add = panel->GetUi()->buttonNew;
    EXPECT_TRUE(add->isEnabled());
    LayerManager* const layers = rig.canvas->painter()->GetLayerManager();
    int const first = layers->GetLayerIdAt(0);

    add->click();
    ASSERT_TRUE(process_events_until([&] { return model->rowCount() == 2; }));
    int wet = -1;
    LayerType::Enum type = LayerType::BITMAP;
    int position = -1;
    ASSERT_TRUE(process_events_until([&] {
        rig.canvas->Run([&] {
            wet = layers->GetCurrentLayerId();
            type = layers->GetLayer(wet)->GetType();
            position = layers->GetLayerPosition(wet);
        });
        return wet != first;
    }));
    EXPECT_EQ(type, LayerType::FLUID);
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(process_events_until([&] { return panel->GetLayersView()->GetSelectedRows() == std::vector<int>{0}; }));

    // Choosing the first layer's row makes it current at the painter's pass.
    panel->GetLayersView()->selectRows({1});
    ASSERT_TRUE(process_events_until([&] {
        int current = -1;
        rig.canvas->Run([&] {
            layers->Update(false);
            current = layers->GetCurrentLayerId();
        });
        return current == first;
    }));

    // A click on its eye hides it; the Layer menu's Show Layer shows the
    // selected layers again.
    LayersView* const view = panel->GetLayersView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(model->index(1, 0)).center());
    EXPECT_FALSE(layers->GetLayer(first)->IsVisible());
    panel->ChangeCurrentLayerVisibility();
    EXPECT_TRUE(layers->GetLayer(first)->IsVisible());
}

// The panel only changes the layer; the canvas follows at the painter's next
// pass, both ways, whether the layer is the current one (added through the
// model, as the Add button does) or another. The rig's painter runs no passes
// of its own: each look at the canvas runs one.
TEST(LayersPanel, HidingAndShowingALayerRedrawsTheCanvas)
{
    for (bool const current : {true, false}) {
        SCOPED_TRACE(current ? "the current layer" : "a layer that is not current");
        PaintingRig rig;
        PanelLayers* const panel = rig.window->GetPanelLayers();
        LayersModel* const model = panel->GetLayersModel();
        ASSERT_TRUE(process_events_until([&] { return model->rowCount() == 1; }));
        PainterAquarelle* const painter = rig.canvas->painter();
        LayerManager* const layers = painter->GetLayerManager();
        int red = -1;
        LayerBitmap* layer = nullptr;
        rig.canvas->Run([&] {
            layer = layers->CreateNewLayerBitmap(ColorA8(0, 0, 200, 255));
            red = layer->GetId();
            if (!current)
                layers->AddLayer(layer, -1);
        });
        if (current)
            model->CopyLayerToLayersModel(layer, 1);
        else
            model->ResetWrapper([] {});
        ASSERT_TRUE(process_events_until([&] { return model->rowCount() == 2; }));
        rig.canvas->Run([&] { EXPECT_EQ(layers->GetCurrentLayer() == layer, current); });
        auto corner = [&] {
            ColorA8 c;
            rig.canvas->Run([&] {
                painter->MainLoop();
                c = painter->GetCanvas()->GetImageConst()->mpPixels[0];
            });
            return c;
        };
        ASSERT_TRUE(process_events_until([&] { return corner() == ColorA8(0, 0, 200, 255); }));
        LayersView* const view = panel->GetLayersView();
        auto click_eye = [&] {
            int const row = layers->GetLayerIndex(red);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              view->visualRect(model->index(row, 0)).center());
        };

        click_eye();
        ASSERT_TRUE(process_events_until([&] { return corner() != ColorA8(0, 0, 200, 255); }));
        ColorA8 const under = corner();
        EXPECT_EQ(under.a, 255) << "the layer below, over the background";

        click_eye();
        EXPECT_TRUE(layers->GetLayer(red)->IsVisible());
        EXPECT_TRUE(process_events_until([&] { return corner() == ColorA8(0, 0, 200, 255); }));
    }
}

// While a stroke goes on the painter announces its layer at every pass: an
// announcement repaints the layer's thumbnail and leaves the rows, the
// selection and the model as they are.
TEST(LayersPanel, AnAnnouncementRebuildsTheListOnlyWhereItDiffers)
{
    PaintingRig rig;
    PanelLayers* const panel = rig.window->GetPanelLayers();
    LayersModel* const model = panel->GetLayersModel();
    ASSERT_TRUE(process_events_until([&] { return model->rowCount() == 1; }));
    LayersView* const view = panel->GetLayersView();
    ASSERT_TRUE(process_events_until([&] { return view->GetSelectedRows() == std::vector<int>{0}; }));
    int const id = rig.canvas->painter()->GetLayerManager()->GetLayerIdAt(0);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 5; ++i) {
        panel->LayerChanged(id);
        rig.canvas->Run([] {});
        QCoreApplication::processEvents();
    }
    // A layer that is not there is no error.
    panel->LayerChanged(id + 1000);
    EXPECT_EQ(resets.count() + removed.count() + inserted.count(), 0);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(view->GetSelectedRows(), std::vector<int>{0});
}
