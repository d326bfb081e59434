#include "common/painter/tools/wacom_controller.h"

#include <gtest/gtest.h>

#include <QTabletEvent>

#include <functional>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/tools/brush_eraser.h"
#include "common/painter/tools/brush_simple.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/mouse.h"
#include "common/painter/tools/tool_manager.h"
#include "fake_painter.h"
#include "settings/settings.h"

namespace {

namespace Ids = BrushSimpleParameterIds;

// A painter with the two raster brushes, a tool manager, an artwork switch
// and a count of the stroke-repaint disabling steps.
class TabletPainter : public FakePainter
{
public:
    TabletPainter()
        : simple(&mouse, 64, 64, &mPalette)
        , eraser(&mouse, 64, 64)
        , tindra(&mouse, 64, 64, &mPalette)
        , manager(this)
    {
        manager.AddTool(ToolId::SIMPLE, &simple);
        manager.AddTool(ToolId::TINDRA, &tindra);
        manager.AddTool(ToolId::ERASER, &eraser);
        manager.AddTool(ToolId::AQUARELLE_PAINT_WATERCOLOR, &watercolour);
        manager.AddTool(ToolId::FILL, &fill);
    }

    BrushSimple* GetBrushSimple() override { return &simple; }
    BrushEraser* GetBrushEraser() override { return &eraser; }
    BrushTindra* GetBrushTindra() override { return &tindra; }
    ToolManager* GetBrushManager() override { return &manager; }
    bool IsArtworkInitialized() const override { return artwork; }
    void SetStrokeRepaintEnabled(bool enable) override
    {
        repaintSteps += enable ? 1 : -1;
        if (!enable)
            ++repaintDisabled;
        if (!enable)
            sawDisabled = repaintSteps < 0;
    }
    void ExecBeforeMainLoop(std::function<void()> const& function, bool runNow) override
    {
        ++queuedBeforeLoop;
        function();
    }

    void Select(ToolId::Enum id)
    {
        manager.SelectBrush(id);
        Drain();
    }

    Mouse mouse;
    BrushSimple simple;
    BrushEraser eraser;
    BrushTindra tindra;
    FakeBrush watercolour{ToolId::AQUARELLE_PAINT_WATERCOLOR};
    FakeBrush fill{ToolId::FILL};
    ToolManager manager;
    bool artwork = true;
    int repaintSteps = 0;
    int repaintDisabled = 0;
    bool sawDisabled = false;
    int queuedBeforeLoop = 0;
};

void store(QString const& key, QVariant const& value)
{
    Settings settings;
    settings.BeginGroup("wacom");
    settings.setValue(key, value);
    settings.endGroup();
}

void clear_store()
{
    Settings settings;
    settings.BeginGroup("wacom");
    settings.remove("");
    settings.endGroup();
}

class WacomControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { clear_store(); }
    void TearDown() override { clear_store(); }
};

float value(BrushSimple& brush, Ids::Enum id) { return brush.mParameters.GetFloat(id)->mValue; }

TEST_F(WacomControllerTest, TabletPressureFollowsTheFactorTable)
{
    // Defaults: every parameter checked; SIZE 100, OPACITY/HARDNESS/STEP 0.
    TabletPainter painter;
    WacomController wacom(&painter);
    EXPECT_EQ(painter.queuedBeforeLoop, 1);
    EXPECT_FLOAT_EQ(wacom.GetPressureFactor("BrushSimpleParameterIds::SIZE"), 100.0f);
    EXPECT_FLOAT_EQ(wacom.GetPressureFactor("BrushSimpleParameterIds::OPACITY"), 0.0f);
    EXPECT_FLOAT_EQ(wacom.GetPressureFactor("BrushEraserParameterIds::SIZE"), 100.0f);
    EXPECT_TRUE(wacom.mUsePressure);

    painter.Select(ToolId::SIMPLE);
    painter.simple.mParameters.GetFloat(Ids::SIZE)->SetInputValue(20);
    float const opacity = value(painter.simple, Ids::OPACITY);
    float const hardness = value(painter.simple, Ids::HARDNESS);
    float const step = value(painter.simple, Ids::STEP);

    struct Row
    {
        float pressure;
        float size;
    };
    // Always from the snapshot (20), never compounding; clamped at 100.
    for (Row const row : {Row{0.5f, 70.0f}, Row{0.25f, 45.0f}, Row{1.0f, 100.0f}, Row{0.0f, 20.0f}}) {
        wacom.ApplyPressure(row.pressure);
        EXPECT_FLOAT_EQ(value(painter.simple, Ids::SIZE), row.size) << row.pressure;
        EXPECT_FLOAT_EQ(painter.simple.GetPressure(), row.pressure);
        EXPECT_FLOAT_EQ(value(painter.simple, Ids::OPACITY), opacity);
        EXPECT_FLOAT_EQ(value(painter.simple, Ids::HARDNESS), hardness);
        EXPECT_FLOAT_EQ(value(painter.simple, Ids::STEP), step);
    }
    EXPECT_EQ(painter.repaintSteps, 0);
    EXPECT_TRUE(painter.sawDisabled);
}

TEST_F(WacomControllerTest, TindraPressureDrivesItsOpacityAndStringsFromTheStrokeStart)
{
    using B = BrushTindraParameterIds::Enum;
    using S = StringsParameterIds::Enum;
    // Defaults: OPACITY 100, MASS_1 and MASS_2 70, DIST_Z and RANDD 100,
    // the others 0.
    store("val_StringsParameterIds::PART_NUM", 10);
    store("val_BrushTindraParameterIds::OPACITY", 1);
    TabletPainter painter;
    WacomController wacom(&painter);
    EXPECT_FLOAT_EQ(wacom.GetPressureFactor("StringsParameterIds::MASS_1"), 70.0f);
    EXPECT_FLOAT_EQ(wacom.GetPressureFactor("StringsParameterIds::VEL_INF"), 0.0f);
    EXPECT_FLOAT_EQ(wacom.GetPressureFactor("StringsParameterIds::PART_NUM"), 10.0f);

    painter.Select(ToolId::TINDRA);
    BrushTindra& brush = painter.tindra;
    Parameters<S>& strings = brush.mStrings.mStringsParameters;
    ASSERT_EQ(brush.mStrokeParameters.Count(), 0u);
    struct Row
    {
        float pressure;
        float opacity;
        int partNum;
        float mass1;
        float randd;
    };
    // From the values at the first call (opacity 0.3, 100 particles, mass
    // 50, no random term), never compounding, clamped to the ranges.
    for (Row const row : {Row{0.5f, 0.8f, 105, 85, 50}, Row{1.0f, 1.0f, 110, 120, 100}, Row{0.0f, 0.3f, 100, 50, 0}}) {
        SCOPED_TRACE(row.pressure);
        wacom.ApplyPressure(row.pressure);
        EXPECT_FLOAT_EQ(brush.mParameters.GetFloat(B::OPACITY)->mValue, row.opacity);
        EXPECT_EQ(strings.GetInt(S::PART_NUM)->mValue, row.partNum);
        EXPECT_FLOAT_EQ(strings.GetFloat(S::MASS_1)->mValue, row.mass1);
        EXPECT_FLOAT_EQ(strings.GetFloat(S::RANDD)->mValue, row.randd);
        EXPECT_FLOAT_EQ(strings.GetFloat(S::VEL_INF)->mValue, 0.2f);
        // The brush itself is not handed the raw pressure.
        EXPECT_FLOAT_EQ(brush.GetPressure(), 0.0f);
    }
    EXPECT_EQ(brush.mStrokeParameters.Count(), brush.mParameters.Count());
    EXPECT_EQ(painter.repaintSteps, 0);
}

// With the system's mouse events drawing, the pen's press brings its
// pressure before the stroke starts. The stroke's start must still take the
// values the painter set: ten strokes in a row start from the same ones and
// leave them as they were.
TEST_F(WacomControllerTest, PressureBeforeTheStrokeStartsDoesNotCreepIntoLaterStrokes)
{
    using B = BrushTindraParameterIds::Enum;
    struct Row
    {
        char const* name;
        ToolId::Enum tool;
        // The driven value: live, and in the stroke-start snapshot.
        std::function<float(TabletPainter&)> live;
        std::function<float(TabletPainter&)> snapshot;
        float set;
    };
    Row const rows[] = {
        {"simple", ToolId::SIMPLE, [](TabletPainter& p) { return value(p.simple, Ids::SIZE); },
         [](TabletPainter& p) { return p.simple.mPressureParameters.GetFloat(Ids::SIZE)->mValue; }, 20.0f},
        {"eraser", ToolId::ERASER,
         [](TabletPainter& p) { return p.eraser.mParameters.GetFloat(BrushEraserParameterIds::SIZE)->mValue; },
         [](TabletPainter& p) {
             return p.eraser.mPressureParameters.GetFloat(BrushEraserParameterIds::SIZE)->mValue;
         },
         20.0f},
        {"tindra", ToolId::TINDRA, [](TabletPainter& p) { return p.tindra.mParameters.GetFloat(B::OPACITY)->mValue; },
         [](TabletPainter& p) { return p.tindra.mStrokeParameters.GetFloat(B::OPACITY)->mValue; }, 0.3f},
    };
    store("val_BrushTindraParameterIds::OPACITY", 1);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TabletPainter painter;
        WacomController wacom(&painter);
        painter.Select(row.tool);
        if (row.tool == ToolId::SIMPLE)
            painter.simple.mParameters.GetFloat(Ids::SIZE)->SetInputValue(20);
        if (row.tool == ToolId::ERASER)
            painter.eraser.mParameters.GetFloat(BrushEraserParameterIds::SIZE)->SetInputValue(20);
        ASSERT_FLOAT_EQ(row.live(painter), row.set);
        Brush* const brush = painter.manager.mpActiveBrush;
        ASSERT_NE(brush, nullptr);
        std::vector<float> starts, rests;
        for (int stroke = 0; stroke < 10; ++stroke) {
            wacom.ApplyPressure(0.4f);
            brush->StartDrawing();
            brush->StartDrawingInternal(AffineTransformMapper());
            starts.push_back(row.snapshot(painter));
            wacom.ApplyPressure(0.6f);
            wacom.ApplyPressure(0.2f);
            brush->StopDrawing();
            wacom.ApplyPressure(0.0f);
            rests.push_back(row.live(painter));
        }
        EXPECT_EQ(starts, std::vector<float>(10, row.set));
        EXPECT_EQ(rests, std::vector<float>(10, row.set));
    }
}

TEST_F(WacomControllerTest, StoredAmountsAndSwitchesChangeTheMapping)
{
    store("checked_BrushSimpleParameterIds::SIZE", false);
    store("val_BrushSimpleParameterIds::SIZE", 80);
    store("val_BrushSimpleParameterIds::STEP", -40);
    store("val_BrushSimpleParameterIds::HARDNESS", "lots");
    TabletPainter painter;
    WacomController wacom(&painter);
    // Not checked: never driven, whatever its amount says.
    EXPECT_FLOAT_EQ(wacom.GetPressureFactor("BrushSimpleParameterIds::SIZE"), 0.0f);
    // A negative amount lowers the parameter as pressure rises.
    EXPECT_FLOAT_EQ(wacom.GetPressureFactor("BrushSimpleParameterIds::STEP"), -40.0f);
    // Not a number: not driven.
    EXPECT_FLOAT_EQ(wacom.GetPressureFactor("BrushSimpleParameterIds::HARDNESS"), 0.0f);

    painter.Select(ToolId::SIMPLE);
    painter.simple.mParameters.GetFloat(Ids::STEP)->SetInputValue(60);
    float const size = value(painter.simple, Ids::SIZE);
    wacom.ApplyPressure(0.5f);
    EXPECT_FLOAT_EQ(value(painter.simple, Ids::STEP), 40.0f);
    EXPECT_FLOAT_EQ(value(painter.simple, Ids::SIZE), size);
}

TEST_F(WacomControllerTest, NothingChangesBeforeTheArtworkExists)
{
    TabletPainter painter;
    painter.artwork = false;
    WacomController wacom(&painter);
    painter.Select(ToolId::SIMPLE);
    float const size = value(painter.simple, Ids::SIZE);
    wacom.ApplyPressure(0.8f);
    QTabletEvent press(QEvent::TabletPress, QPointF(1, 1), QPointF(1, 1), QTabletEvent::Stylus, QTabletEvent::Pen,
                       0.9, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton, Qt::LeftButton);
    wacom.ProcessTabletEvent(press);
    EXPECT_FLOAT_EQ(value(painter.simple, Ids::SIZE), size);
    EXPECT_FLOAT_EQ(painter.simple.GetPressure(), 0.0f);
    EXPECT_EQ(painter.repaintDisabled, 0);
}

TEST_F(WacomControllerTest, TabletEventsFollowTheUsePressureSwitch)
{
    store("use_pressure", false);
    TabletPainter painter;
    WacomController wacom(&painter);
    EXPECT_FALSE(wacom.mUsePressure);
    painter.Select(ToolId::SIMPLE);
    painter.simple.mParameters.GetFloat(Ids::SIZE)->SetInputValue(20);
    auto event = [](QEvent::Type type, qreal pressure) {
        return QTabletEvent(type, QPointF(1, 1), QPointF(1, 1), QTabletEvent::Stylus, QTabletEvent::Pen, pressure, 0,
                            0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton, Qt::LeftButton);
    };
    // Not drawing: the pressure applies whatever the switch says.
    wacom.ProcessTabletEvent(event(QEvent::TabletPress, 0.5));
    EXPECT_FLOAT_EQ(value(painter.simple, Ids::SIZE), 70.0f);
    // Drawing with the switch off: a move changes nothing.
    painter.simple.StartDrawing();
    wacom.ProcessTabletEvent(event(QEvent::TabletMove, 0.9));
    EXPECT_FLOAT_EQ(value(painter.simple, Ids::SIZE), 70.0f);
    // A release applies 0 even with the switch off.
    wacom.ProcessTabletEvent(event(QEvent::TabletRelease, 0.7));
    EXPECT_FLOAT_EQ(value(painter.simple, Ids::SIZE), 20.0f);
    EXPECT_FLOAT_EQ(painter.simple.GetPressure(), 0.0f);
}

TEST_F(WacomControllerTest, ToolsWithoutMappingOnlyBracketStrokeRepaint)
{
    TabletPainter painter;
    WacomController wacom(&painter);
    painter.Select(ToolId::FILL);
    float const size = value(painter.simple, Ids::SIZE);
    wacom.ApplyPressure(0.6f);
    EXPECT_EQ(painter.repaintDisabled, 1);
    EXPECT_EQ(painter.repaintSteps, 0);
    EXPECT_FLOAT_EQ(value(painter.simple, Ids::SIZE), size);
    EXPECT_FLOAT_EQ(painter.fill.GetPressure(), 0.0f);

    // A watercolour medium gets the raw pressure, nothing else.
    painter.Select(ToolId::AQUARELLE_PAINT_WATERCOLOR);
    wacom.ApplyPressure(0.6f);
    EXPECT_FLOAT_EQ(painter.watercolour.GetPressure(), 0.6f);
    EXPECT_FLOAT_EQ(value(painter.simple, Ids::SIZE), size);
}

} // namespace
