#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "undo/fluid_undo_support.h"
#include "watercolour_studio.h"

// Every watercolour tool the painter has strokes a 256 x 256 wet sheet in
// both engine families as the painter drives it: press, one brush step per
// pointer move, the fluid undo told after each step, release. No amount goes
// below zero, no border cell changes, and undoing the stroke gives the
// sheet back bit for bit.

namespace {

using L = FluidEngine_LayerType;

constexpr int kSide = 256;

// Wet paint on the whole canvas (values that vary from cell to cell), the
// border holding its own sentinels, no change marks.
void wet_sheet(FluidEngine& e)
{
    bool const plain = e.GetBorderLeft() == 4;
    for (int cy = 0; cy < e.GetRows(); ++cy)
        for (int cx = 0; cx < e.GetStride(); ++cx) {
            int const c = cy * e.GetStride() + cx;
            int const x = cx - e.GetBorderLeft(), y = cy - e.GetBorderTop();
            bool const border = x < 0 || y < 0 || x >= e.GetWidth() || y >= e.GetHeight();
            int const h = (x * 7 + y * 13) % 97;
            auto set = [&](L::Enum type, float v) { e.Layer_GetView(type, 2).At<float>(c) = v; };
            set(L::LayerU, border ? 0.25f : float(h % 9 - 4) * 0.01f);
            set(L::LayerV, border ? -0.25f : float(h % 7 - 3) * 0.01f);
            set(L::LayerMass, border ? 3.5f : 0.2f + float(h) * 0.02f);
            set(L::LayerDensA, border ? 77.0f : float(h * 5));
            set(L::LayerMidA, border ? 88.0f : float((h * 3) % 200));
            for (int i = 0; i < 3; ++i) {
                set(L::Enum(L::LayerDensR + i), border ? 0.5f : float((h + 31 * i) % 100) * 0.01f);
                set(L::Enum(L::LayerMidR + i), border ? 0.5f : float((h + 17 * i) % 100) * 0.01f);
            }
            set(L::LayerPaper, plain ? float(h % 10) * 0.1f : float(h % 255) - 128.0f);
            FluidPlaneView const flow = e.Layer_GetView(L::LayerFlow, 2);
            if (flow.element == FluidPlaneElement::Int)
                flow.At<std::int32_t>(c) = border ? 99 : h * 2;
            else
                flow.At<float>(c) = border ? 0.99f : float(h) / 96.0f;
            FluidPlaneView const marks = e.Layer_GetView(L::LayerChangeMap, 2);
            if (marks.element == FluidPlaneElement::Byte)
                marks.At<std::uint8_t>(c) = 0;
            else
                marks.At<std::int32_t>(c) = 0;
        }
}

// What the fluid step's first phase would report as processed after a brush
// step: the plain engine's pending box, the second engine's marked cells.
void report_processed_box(FluidEngine& e)
{
    BoundingBox<int> box = e.GetUpdateBBox();
    FluidPlaneView const marks = e.Layer_GetView(L::LayerChangeMap, 0);
    if (marks.element == FluidPlaneElement::Int) {
        box = BoundingBox<int>();
        bool any = false;
        for (int cy = 0; cy < e.GetRows(); ++cy)
            for (int cx = 0; cx < e.GetStride(); ++cx)
                if (marks.At<std::int32_t>(cy * e.GetStride() + cx) != 0) {
                    if (!any)
                        box = BoundingBox<int>(cx, cy, cx, cy);
                    box.Add(cx, cy);
                    any = true;
                }
    }
    e.mProcessBBox = box;
}

// The lowest amount, water and flow of the grid.
float lowest_amount(FluidEngine& e)
{
    float lowest = 0;
    for (L::Enum type : {L::LayerMass, L::LayerDensA, L::LayerMidA, L::LayerFlow}) {
        FluidPlaneView const v = e.Layer_GetView(type, 0);
        for (int c = 0; c < e.GetSize(); ++c)
            lowest = std::min(lowest, v.GetAsFloat(c));
    }
    return lowest;
}

PlaneRecord border_of(FluidEngine& e, PlaneRecord const& all)
{
    PlaneRecord border;
    border.box = all.box;
    for (auto const& words : all.words) {
        std::vector<std::uint32_t> kept;
        for (int cy = 0; cy < e.GetRows(); ++cy)
            for (int cx = 0; cx < e.GetStride(); ++cx) {
                int const x = cx - e.GetBorderLeft(), y = cy - e.GetBorderTop();
                if (x < 0 || y < 0 || x >= e.GetWidth() || y >= e.GetHeight())
                    kept.push_back(words[std::size_t(cy) * e.GetStride() + cx]);
            }
        border.words.push_back(kept);
    }
    return border;
}

// The first planes of a record.
PlaneRecord capture_planes(PlaneRecord record, int planes)
{
    record.words.resize(std::size_t(planes));
    return record;
}

// A stroke across the sheet and out over its edge, with the mouse.
void stroke(WatercolourStudio& s, BrushAquarelle& brush)
{
    AffineTransformMapper view;
    std::vector<Coord2d<float>> path;
    for (int i = 0; i <= 40; ++i)
        path.emplace_back(-20.0f + 7.0f * float(i), 30.0f + 4.5f * float(i));
    s.mouse.Move(path.front());
    s.mouse.mPosPress = s.mouse.mPos;
    s.mouse.mTimePress = s.mouse.mTimeMove;
    s.recorder->StartStroke(false);
    brush.StartDrawing();
    brush.StartDrawingInternal(view);
    auto step = [&] {
        brush.Update(view);
        report_processed_box(s.Engine());
        s.recorder->AfterBrushStep(brush.IsDrawing());
    };
    step();
    for (Coord2d<float> const& p : path) {
        s.mouse.Move(p);
        step();
    }
    brush.StopDrawing();
    // The finishing tail ends at the first step without a move.
    for (int i = 0; i < 5 && brush.IsDrawing(); ++i) {
        s.mouse.Move(s.mouse.mPos);
        step();
    }
    ASSERT_FALSE(brush.IsDrawing());
    step();
}

} // namespace

class WatercolourToolsRig : public ::testing::TestWithParam<bool>
{
};

TEST_P(WatercolourToolsRig, EveryToolStrokesAWetSheetKeepsTheBorderAndUndoesBitForBit)
{
    bool const second = GetParam();
    WatercolourStudio s(kSide, kSide, second);
    s.palette.mColor = ColorA8(50, 100, 200, 255);
    int strokes = 0;
    for (auto const& tool : s.tools) {
        SCOPED_TRACE(tool->GetIdName().toStdString());
        FluidEngine& e = s.Engine();
        wet_sheet(e);
        s.recorder->UpdateOldSnapPix();
        BoundingBox<int> const grid = grid_of(e);
        PlaneRecord const before = capture(e, grid, 13);

        stroke(s, *tool);
        PlaneRecord const after = capture(e, grid, 13);
        EXPECT_FALSE(after == before);
        EXPECT_GE(lowest_amount(e), 0.0f);
        EXPECT_EQ(border_of(e, after), border_of(e, before));

        strokes += 1;
        ASSERT_EQ(s.actions.GetCount(), strokes);
        // Undo restores planes 0 to 11; it marks every cell changed so that
        // the next step looks at the whole sheet again.
        ASSERT_NE(s.actions.Undo(), nullptr);
        EXPECT_EQ(capture(e, grid, 12), capture_planes(before, 12));
        s.actions.Redo();
        EXPECT_EQ(capture(e, grid, 12), capture_planes(after, 12));
    }
    EXPECT_EQ(strokes, int(s.tools.size()));
}

INSTANTIATE_TEST_SUITE_P(Families, WatercolourToolsRig, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const& info) { return info.param ? "Second" : "Plain"; });
