#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <vector>

#include "fluid/fluid.h"
#include "fluid/opacity_tables.h"
#include "simd_sheet.h"

namespace {

using L = FluidEngine_LayerType;

TEST(FluidSimdMP, GeometryOfTheCanvasWidths)
{
    struct Row
    {
        int width, borderRight, stride;
    };
    Row const rows[] = {{1, 15, 32}, {15, 1, 32}, {16, 16, 48}, {31, 1, 48}, {96, 16, 128}, {100, 12, 128}};
    for (Row const& r : rows) {
        SimdSheet s(r.width, 7);
        FluidEngineSimdMP& e = *s;
        EXPECT_EQ(e.GetBorderLeft(), 16) << r.width;
        EXPECT_EQ(e.GetBorderRight(), r.borderRight) << r.width;
        EXPECT_EQ(e.GetBorderTop(), 1) << r.width;
        EXPECT_EQ(e.GetBorderBottom(), 1) << r.width;
        EXPECT_EQ(e.GetStride(), r.stride) << r.width;
        EXPECT_EQ(e.GetStride() % 16, 0) << r.width;
        EXPECT_EQ(16 + r.width + r.borderRight, r.stride) << r.width;
        EXPECT_EQ(e.GetRows(), 9) << r.width;
        EXPECT_EQ(e.GetSize(), r.stride * 9) << r.width;
        EXPECT_EQ(e.GetCanvasBBox(), BoundingBox<int>(16, 1, r.width + 15, 7)) << r.width;
        EXPECT_EQ(e.mProcessBBox, BoundingBox<int>(16, 1, r.width + 16, 8)) << r.width;
        // Canvas pixel (x, y) is cell (x + 16, y + 1) for the exchange with other engines.
        FluidPlaneView const v = e.Layer_GetView(L::LayerMass, 0);
        EXPECT_EQ(v.CanvasCellIndex(r.width - 1, 6), 7 * r.stride + r.width + 15) << r.width;
    }
}

TEST(FluidSimdMP, PlanesAndTheirViews)
{
    SimdSheet s(20, 10);
    FluidEngineSimdMP& e = *s;
    for (L::Enum t : {L::LayerMidAWholeCanvas, L::LayerNone})
        EXPECT_EQ(e.Layer_GetData(t, 0), nullptr) << t;
    void* const r = e.Layer_GetData(L::LayerDensR, 0);
    void* const g = e.Layer_GetData(L::LayerDensG, 0);
    void* const b = e.Layer_GetData(L::LayerDensB, 0);
    EXPECT_TRUE(r && g && b && r != g && g != b && r != b);
    for (int t = 0; t <= L::LayerPaper; ++t) {
        if (t == L::LayerMidAWholeCanvas)
            continue;
        FluidPlaneView const v = e.Layer_GetView(L::Enum(t), 0);
        ASSERT_TRUE(v.IsValid()) << t;
        EXPECT_EQ(v.step, 1) << t;
        EXPECT_EQ(v.element, t == L::LayerChangeMap ? FluidPlaneElement::Int : FluidPlaneElement::Float) << t;
        EXPECT_EQ(v.wetness, t == L::LayerFlow) << t;
        // Every plane starts on a cache-line boundary and zeroed.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data) % 64, 0u) << t;
        for (int k = 0; k < e.GetSize(); ++k)
            ASSERT_EQ(static_cast<std::uint32_t const*>(v.data)[k], 0u) << t;
    }
    for (int i = 1; i <= FluidEngineSimdMP::kWorkPlanes; ++i)
        EXPECT_NE(e.Work(i), nullptr);
    EXPECT_EQ(e.Work(0), nullptr);
    EXPECT_EQ(e.Work(6), nullptr);
    // The engine's own opacity table holds the shared table's values.
    EXPECT_EQ(std::memcmp(e.GetOpacityTable(), fluid_opacity_table(), kFluidOpacityTableSize * sizeof(float)), 0);
    EXPECT_NE(e.GetOpacityTable(), fluid_opacity_table());
}

// Fails the n-th allocation of Init.
class FailingSimdEngine : public FluidEngineSimdMP
{
public:
    using FluidEngineSimdMP::FluidEngineSimdMP;
    int failAt = -1;
    int count = 0;

protected:
    void BeforeAllocation(std::size_t) override
    {
        if (count++ == failAt)
            throw std::bad_alloc();
    }
};

TEST(FluidSimdMP, AFailedResizeKeepsTheOldSheetAndItsGeometry)
{
    FluidParams params;
    set_paper(params, "/nonexistent/paper.png");
    PlainEngine source(40, 30);
    for (int failAt : {0, 3, 20}) {
        FailingSimdEngine e(20, 10, &params);
        e.Init();
        e.Plane(L::LayerMass)[e.GetStride() * 3 + 20] = 5.0f;
        std::vector<std::uint32_t> const before = simd_state(e);
        e.failAt = e.count + failAt;
        EXPECT_FALSE(e.CopyStateFrom(*source)) << failAt;
        EXPECT_EQ(e.GetWidth(), 20);
        EXPECT_EQ(e.GetStride(), 48);
        EXPECT_EQ(e.GetRows(), 12);
        EXPECT_EQ(e.GetCanvasBBox(), BoundingBox<int>(16, 1, 35, 10));
        EXPECT_TRUE(simd_state(e) == before) << failAt;
    }
}

TEST(FluidSimdMP, ASingleWetCellMarksSevenBySevenAndASeventeenWideBox)
{
    struct Row
    {
        int x, y;
        BoundingBox<int> marks; // cells
        BoundingBox<int> box;   // cells
    };
    // 40 x 30 canvas: cells 16..55, 1..30.
    Row const rows[] = {
        {20, 15, {33, 13, 39, 19}, {28, 8, 44, 24}},
        {0, 0, {16, 1, 19, 4}, {16, 1, 24, 9}},
        {39, 29, {52, 27, 55, 30}, {35, 22, 55, 30}},
    };
    for (InstructionSet set : supported_instruction_sets()) {
        for (auto loop : {FluidEngineSimdMP::CellLoop::Scalar, FluidEngineSimdMP::CellLoop::Blocked}) {
            for (Row const& r : rows) {
                SimdSheet s(40, 30);
                s->SetCellLoop(loop, set);
                s.F(L::LayerMass, r.x, r.y) = 1.0f;
                s->mProcessBBox = BoundingBox<int>(40, 30, 1, 1);
                s->ComputeBoundingBox();
                EXPECT_EQ(s->mProcessBBox, r.box) << r.x << "," << r.y << " " << instruction_set_name(set);
                std::int32_t const* marks = s->GetChangeMap();
                for (int cy = 0; cy < s->GetRows(); ++cy)
                    for (int cx = 0; cx < s->GetStride(); ++cx)
                        ASSERT_EQ(marks[cy * s->GetStride() + cx], r.marks.Contains(cx, cy) ? 1 : 0)
                            << cx << "," << cy << " wet " << r.x << "," << r.y;
            }
        }
    }
}

// The reset box lies to the lower right of the canvas corner, so a step that
// finds nothing must not process the cells between.
TEST(FluidSimdMP, RegionSearchOnADrySheet)
{
    SimdSheet s(100, 50);
    s->ComputeBoundingBox();
    EXPECT_EQ(s->mProcessBBox, BoundingBox<int>(16, 1, 115, 50)) << "the first search takes the whole canvas";
    s->mProcessBBox = BoundingBox<int>(100, 50, 1, 1);
    s->ComputeBoundingBox();
    EXPECT_TRUE(s->mProcessBBox.IsEmpty()) << s->mProcessBBox;
    // A dry marked cell is taken in by itself.
    s.Mark(30, 20) = 1;
    s->mProcessBBox = BoundingBox<int>(100, 50, 1, 1);
    s->ComputeBoundingBox();
    EXPECT_EQ(s->mProcessBBox, BoundingBox<int>(41, 16, 51, 26));
}

TEST(FluidSimdMP, WetNeighboursMarkOnlyTheCellAndLowFlowTakesTheMean)
{
    SimdSheet s(20, 20);
    for (int y = 5; y <= 9; ++y) {
        for (int x = 5; x <= 9; ++x) {
            s.F(L::LayerMass, x, y) = 1.0f;
            s.F(L::LayerFlow, x, y) = 0.5f;
        }
    }
    s.F(L::LayerFlow, 6, 7) = 0.8f;
    s.F(L::LayerFlow, 8, 7) = 0.4f;
    s.F(L::LayerFlow, 7, 6) = 0.2f;
    s.F(L::LayerFlow, 7, 8) = 0.0f;
    s.F(L::LayerFlow, 7, 7) = 0.1f;
    // At the edge of the water (one dry neighbour) flow averages too; in a
    // corner (two dry neighbours) it does not.
    s.F(L::LayerFlow, 5, 7) = 0.1f;
    s.F(L::LayerFlow, 5, 5) = 0.1f;
    s->SetCellLoop(FluidEngineSimdMP::CellLoop::Scalar);
    s->ComputeBoundingBox();
    EXPECT_FLOAT_EQ(s.F(L::LayerFlow, 7, 7), (0.8f + 0.4f + 0.2f + 0.0f) * 0.25f);
    EXPECT_FLOAT_EQ(s.F(L::LayerFlow, 5, 7), (0.0f + 0.8f + 0.5f + 0.5f) * 0.25f);
    EXPECT_FLOAT_EQ(s.F(L::LayerFlow, 5, 5), 0.1f);
    // Inside the water only the wet cells are marked; the dry ring of three
    // around the water is marked by the edge cells.
    EXPECT_EQ(s.Mark(7, 7), 1);
    EXPECT_EQ(s.Mark(2, 7), 1);
    EXPECT_EQ(s.Mark(1, 7), 0);
    EXPECT_EQ(s.Mark(12, 9), 1);
    EXPECT_EQ(s.Mark(13, 9), 0);
    EXPECT_EQ(s.Mark(2, 2), 1);
}

// Random sheets with NaN and negative amounts, low flows and stray marks:
// both cell loops give the same planes and box for every instruction set.
TEST(FluidSimdMP, RegionSearchBlockedEqualsTheCellLoop)
{
    std::mt19937 rng(17);
    for (int width : {1, 15, 16, 17, 33, 100}) {
        for (int density : {0, 3, 40, 95}) {
            SimdSheet ref(width, 23);
            for (int y = 0; y < 23; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::uint32_t const r = rng();
                    float m = int(r % 100) < density ? float(r % 1000) * 0.01f : 0.0f;
                    if (r % 211 == 0)
                        m = std::numeric_limits<float>::quiet_NaN();
                    if (r % 223 == 0)
                        m = -1.0f;
                    ref.F(L::LayerMass, x, y) = m;
                    ref.F(L::LayerFlow, x, y) = float(rng() % 600) * 0.001f;
                    ref.Mark(x, y) = rng() % 13 == 0;
                }
            }
            for (InstructionSet set : supported_instruction_sets()) {
                SimdSheet blocked(width, 23);
                std::memcpy(blocked->Plane(L::LayerMass), ref->Plane(L::LayerMass), ref->GetSize() * 4);
                std::memcpy(blocked->Plane(L::LayerFlow), ref->Plane(L::LayerFlow), ref->GetSize() * 4);
                std::memcpy(blocked->GetChangeMap(), ref->GetChangeMap(), ref->GetSize() * 4);
                blocked->SetCellLoop(FluidEngineSimdMP::CellLoop::Blocked, set);
                blocked->mProcessBBox = BoundingBox<int>(width, 23, 1, 1);
                SimdSheet scalar(width, 23);
                std::memcpy(scalar->Plane(L::LayerMass), ref->Plane(L::LayerMass), ref->GetSize() * 4);
                std::memcpy(scalar->Plane(L::LayerFlow), ref->Plane(L::LayerFlow), ref->GetSize() * 4);
                std::memcpy(scalar->GetChangeMap(), ref->GetChangeMap(), ref->GetSize() * 4);
                scalar->SetCellLoop(FluidEngineSimdMP::CellLoop::Scalar);
                scalar->mProcessBBox = BoundingBox<int>(width, 23, 1, 1);
                blocked->ComputeBoundingBox();
                scalar->ComputeBoundingBox();
                EXPECT_EQ(blocked->mProcessBBox, scalar->mProcessBBox) << width << " " << density;
                EXPECT_TRUE(simd_state(*blocked) == simd_state(*scalar))
                    << "width " << width << " density " << density << " " << instruction_set_name(set);
            }
        }
    }
}

TEST(FluidSimdMP, WholeSheetOperationsOnlyMarkAndRequest)
{
    Fluid fluid;
    set_paper(fluid.mParams, "/nonexistent/paper.png");
    FluidEngineSimdMP e(30, 20, &fluid.mParams);
    e.Init();
    fluid.SetEngine(&e);
    int signalled = 0;
    QObject::connect(&fluid, &Fluid::ActionFluidEnd, [&signalled](FluidActionType::Enum) { ++signalled; });
    std::mt19937 rng(3);
    float* const paper = e.Plane(L::LayerPaper);
    for (int k = 0; k < e.GetSize(); ++k)
        paper[k] = float(rng() % 1001) * 0.001f;
    e.Plane(L::LayerFlow)[e.GetStride() * 5 + 20] = 1.5f;
    BoundingBox<int> const box(40, 30, 1, 1);
    e.mProcessBBox = box;

    e.WetAllCanvas();
    BoundingBox<int> const canvas = e.GetCanvasBBox();
    for (int cy = 0; cy < e.GetRows(); ++cy) {
        for (int cx = 0; cx < e.GetStride(); ++cx) {
            int const c = cy * e.GetStride() + cx;
            float const flow = e.Plane(L::LayerFlow)[c];
            if (canvas.Contains(cx, cy)) {
                // 2 x (1 - 129 / 255) for paper 1: at least 0.988.
                EXPECT_GE(flow, 0.988f) << cx << "," << cy;
                EXPECT_LE(flow, 1.0f);
                EXPECT_EQ(e.GetChangeMap()[c], 1);
            } else {
                EXPECT_EQ(flow, 0.0f);
                EXPECT_EQ(e.GetChangeMap()[c], 0);
            }
        }
    }
    EXPECT_EQ(e.Plane(L::LayerFlow)[e.GetStride() * 5 + 20], 1.0f) << "a wetter cell keeps its flow, clamped";
    EXPECT_FALSE(fluid.mParams.dryAllRequest);

    std::memset(e.GetChangeMap(), 0, std::size_t(e.GetSize()) * 4);
    e.DryFastAllCanvas();
    EXPECT_TRUE(fluid.mParams.dryAllRequest);
    for (int k = 0; k < e.GetSize(); ++k)
        ASSERT_EQ(e.GetChangeMap()[k], 0);

    fluid.mParams.dryAllRequest = false;
    e.DryAllCanvas();
    EXPECT_TRUE(fluid.mParams.dryAllRequest);
    for (int cy = 0; cy < e.GetRows(); ++cy)
        for (int cx = 0; cx < e.GetStride(); ++cx)
            ASSERT_EQ(e.GetChangeMap()[cy * e.GetStride() + cx], canvas.Contains(cx, cy) ? 1 : 0);

    EXPECT_EQ(e.mProcessBBox, box);
    EXPECT_EQ(e.GetStepCounter(), 0);
    EXPECT_EQ(signalled, 0);
}

TEST(FluidSimdMP, StateCopiesBetweenTheEnginesKeepTheCanvasCells)
{
    std::mt19937 rng(5);
    int const w = 37, h = 21;
    PlainEngine plain(w, h);
    for (int t = 0; t <= L::LayerPaper; ++t) {
        if (t == L::LayerMidAWholeCanvas || t == L::LayerTemp1 || t == L::LayerTemp2)
            continue;
        FluidPlaneView const v = plain.View(L::Enum(t));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int const c = v.CanvasCellIndex(x, y);
                if (t == L::LayerFlow)
                    v.At<std::int32_t>(c) = std::int32_t(rng() % 256);
                else if (t == L::LayerChangeMap)
                    v.At<std::uint8_t>(c) = std::uint8_t(rng() % 2);
                else
                    v.At<float>(c) = float(rng() % 100000) * 0.013f;
            }
        }
    }
    PlainEngine back(w, h);
    SimdSheet simd(5, 5);
    ASSERT_TRUE(simd->CopyStateFrom(*plain));
    EXPECT_EQ(simd->GetStride(), 64);
    EXPECT_EQ(simd->GetCanvasBBox(), BoundingBox<int>(16, 1, w + 15, h));
    ASSERT_TRUE(back->CopyStateFrom(*simd));
    for (int t = 0; t <= L::LayerPaper; ++t) {
        if (t == L::LayerMidAWholeCanvas || t == L::LayerTemp1 || t == L::LayerTemp2)
            continue;
        FluidPlaneView const a = plain.View(L::Enum(t));
        FluidPlaneView const b = back.View(L::Enum(t));
        FluidPlaneView const s = simd->Layer_GetView(L::Enum(t), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float const original = a.GetAsFloat(a.CanvasCellIndex(x, y));
                ASSERT_EQ(b.GetAsFloat(b.CanvasCellIndex(x, y)), original) << t << " " << x << "," << y;
                float const there = s.GetAsFloat(s.CanvasCellIndex(x, y));
                if (t == L::LayerFlow)
                    ASSERT_FLOAT_EQ(there, original / 255.0f);
                else
                    ASSERT_EQ(there, original) << t;
            }
        }
    }
}

TEST(FluidSimdMP, FlowLevelsAndWetnessConvertBothWays)
{
    for (int level = 0; level <= 255; ++level)
        ASSERT_EQ(flow_wetness_to_level(flow_level_to_wetness(float(level))), float(level));
    struct Row
    {
        float level, wetness;
    };
    Row const rows[] = {{-3.0f, 0.0f}, {510.0f, 1.0f}, {std::nanf(""), 0.0f}};
    for (Row const& r : rows)
        EXPECT_EQ(flow_level_to_wetness(r.level), r.wetness) << r.level;
    EXPECT_EQ(flow_wetness_to_level(1.5f), 255.0f);
    EXPECT_EQ(flow_wetness_to_level(-0.5f), 0.0f);
    EXPECT_EQ(flow_wetness_to_level(std::nanf("")), 0.0f);
}

TEST(FluidSimdMP, AStepReportsItsBoxAndRestsTheProcessingBox)
{
    SimdSheet s(64, 40);
    s->Update(s.image.get(), 2, L::LayerNone);
    EXPECT_EQ(updated_box(*s.image), BoundingBox<int>(0, 0, 63, 39)) << "the first step covers the canvas";
    EXPECT_EQ(s->mProcessBBox, BoundingBox<int>(64, 40, 1, 1));
    reset_update(*s.image);
    s->Update(s.image.get(), 2, L::LayerNone);
    EXPECT_FALSE(was_updated(*s.image)) << "a dry sheet reports nothing";
    s.Mark(10, 10) = 1;
    s->ResetChangedBBox();
    s->Update(s.image.get(), 0, L::LayerNone);
    EXPECT_EQ(updated_box(*s.image), BoundingBox<int>(5, 5, 15, 15)) << "mode 0 steps as well";
    // The undo refreshes its snapshot over what the steps processed.
    EXPECT_EQ(s->GetChangedBBox(), BoundingBox<int>(21, 6, 31, 16));
}

} // namespace
