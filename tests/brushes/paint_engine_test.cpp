#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "fluid/opacity_tables.h"
#include "paint_rig.h"
#include "tool_rig.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

using L = FluidEngine_LayerType;

constexpr float kRed = 200, kGreen = 100, kBlue = 50;

// Every colour cell of both colour planes at (r, g, b), the border included.
void fill_colours(PaintRig& rig, float r, float g, float b)
{
    for (int ch = 0; ch < 3; ++ch)
        for (L::Enum first : {L::LayerDensR, L::LayerMidR}) {
            FluidPlaneView const v = rig.fluid->Layer_GetView(L::Enum(first + ch), 2);
            for (int c = 0; c < rig.fluid->GetSize(); ++c)
                v.At<float>(c) = ch == 0 ? r : ch == 1 ? g : b;
        }
}

// Every load cell within reach of the centre at v.
void fill_load(PaintRig& rig, float v)
{
    for (int ch = 0; ch < 3; ++ch)
        std::fill(rig.Load(ch), rig.Load(ch) + kFootprintSize, v);
}

// The lowest amount, water and flow and whether every value of the grid is
// a number.
struct Sane
{
    float lowest = 0;
    bool finite = true;
};
Sane sanity(FluidEngine& e)
{
    Sane s;
    for (int t = 0; t <= L::LayerMidA; ++t) {
        FluidPlaneView const v = e.Layer_GetView(L::Enum(t), 0);
        for (int c = 0; c < e.GetSize(); ++c) {
            float const f = v.GetAsFloat(c);
            s.finite = s.finite && std::isfinite(f);
            if (t == L::LayerMass || t == L::LayerFlow || t == L::LayerDensA || t == L::LayerMidA)
                s.lowest = std::min(s.lowest, f);
        }
    }
    return s;
}

std::vector<std::uint32_t> load_bits(PaintRig& rig)
{
    std::vector<std::uint32_t> bits(std::size_t(3) * kFootprintSize);
    for (int ch = 0; ch < 3; ++ch)
        std::memcpy(bits.data() + std::size_t(ch) * kFootprintSize, rig.Load(ch), sizeof(float) * kFootprintSize);
    return bits;
}

} // namespace

// The refill of the plain family: how much of the brush colour flows back
// into the load at dab n of a stroke. Over an empty sheet with no footprint
// the load keeps itself whole, so from a load of 0 it becomes colour x U.
TEST(PlainPaintEngine, RefillFactorByMediumLoadingAndDabCount)
{
    struct Row
    {
        ToolId::Enum tool;
        float opacity;
        LoadingType::Enum loading;
        std::uint32_t dab;
        float u;
    };
    Row const rows[] = {
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, 0.5f, LoadingType::NORMAL, 1, 0.998f},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, 0.5f, LoadingType::NORMAL, 250, 0.5f},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, 0.5f, LoadingType::NORMAL, 499, 0.002f},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, 0.5f, LoadingType::NORMAL, 500, 0},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, 0.5f, LoadingType::NORMAL, 900, 0},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, 0.05f, LoadingType::NORMAL, 1, 0},
        {ToolId::AQUARELLE_PAINT_ACRYLIC, 1.0f, LoadingType::NORMAL, 500, 0.5f},
        {ToolId::AQUARELLE_PAINT_ACRYLIC, 0.05f, LoadingType::NORMAL, 1, 0},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, 0.5f, LoadingType::DIRTY, 1, 0},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, 0.5f, LoadingType::EMPTY, 1, 0},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, 0.5f, LoadingType::FULL, 1, 1},
        {ToolId::AQUARELLE_PAINT_ACRYLIC, 0.5f, LoadingType::FULL, 700, 1},
        // Only watercolour and acrylic honour the loading: ink refills whole.
        {ToolId::AQUARELLE_PAINT_INK, 0.5f, LoadingType::DIRTY, 900, 1},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(::testing::Message() << int(r.tool) << " opacity " << r.opacity << " loading " << int(r.loading)
                                          << " dab " << r.dab);
        PaintRig rig(Family::Plain, r.tool, 64, 48);
        rig.FillSheet(0.5f, 0, 0, 0.5f);
        rig.SetFootprint(0);
        PaintRig::Args a;
        a.size = 4;
        a.first = false;
        a.opacity = r.opacity;
        a.loading = r.loading;
        rig.engine->mpBrush->Stroke().mDabCounter = r.dab - 1;
        rig.Dab(20, 20, a);
        EXPECT_EQ(rig.engine->mpBrush->Stroke().mDabCounter, r.dab);
        EXPECT_NEAR(rig.LoadAt(0, 0, 0) / kRed, r.u, 2e-5f);
        EXPECT_NEAR(rig.LoadAt(2, 4, -4) / kBlue, r.u, 2e-5f);
    }
}

TEST(PlainPaintEngine, TheFirstDabOfAStrokeRestartsTheSharedDabCount)
{
    PaintRig rig(Family::Plain, ToolId::AQUARELLE_PAINT_PASTEL, 64, 48);
    PaintRig::Args a;
    rig.engine->mpBrush->Stroke().mDabCounter = 41;
    rig.Dab(20, 20, a);
    EXPECT_EQ(rig.engine->mpBrush->Stroke().mDabCounter, 0u);
    a.first = false;
    rig.Dab(21, 20, a);
    rig.Dab(22, 20, a);
    EXPECT_EQ(rig.engine->mpBrush->Stroke().mDabCounter, 2u);
}

// A Clean Brush starts with what lies under it; over a dry sheet it carries
// nothing and lays nothing down.
TEST(PlainPaintEngine, CleanBrushOverADrySheetCarriesNothingAndPaintsNothing)
{
    PaintRig rig(Family::Plain, ToolId::AQUARELLE_PAINT_WATERCOLOR, 64, 48);
    rig.FillSheet(0.5f, 0.9f, 1.0f, 0.5f);
    rig.SetFootprint(1);
    fill_load(rig, 77);
    std::vector<std::uint32_t> const before = rig.Bits(false);
    PaintRig::Args a;
    a.size = 5;
    a.loading = LoadingType::EMPTY;
    a.addWater = 10;
    rig.Dab(20, 20, a);
    rig.medium->mPrevDab = Coord2d<int>(rig.L() + 20, rig.T() + 20);
    a.first = false;
    rig.Dab(22, 20, a, 20, 20);
    EXPECT_EQ(rig.Bits(false), before);
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            EXPECT_EQ(rig.LoadAt(0, dx, dy), -1.0f) << dx << "," << dy;
            EXPECT_EQ(rig.LoadAt(1, dx, dy), 77.0f) << dx << "," << dy;
        }
    // Outside the dab box the load is as it was.
    EXPECT_EQ(rig.LoadAt(0, 6, 0), 77.0f);
}

TEST(PlainPaintEngine, CleanBrushOverWetPaintTakesThePaintsColour)
{
    PaintRig rig(Family::Plain, ToolId::AQUARELLE_PAINT_ACRYLIC, 64, 48);
    rig.FillSheet(0.5f, 50, 0, 0.5f);
    fill_colours(rig, 30, 40, 60);
    rig.SetFootprint(0);
    PaintRig::Args a;
    a.size = 3;
    a.loading = LoadingType::EMPTY;
    rig.Dab(20, 20, a);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(rig.LoadAt(ch, 1, -2), ch == 0 ? 30 : ch == 1 ? 40 : 60, 1e-3f);
}

// A Dirty Brush keeps what it carried: only its empty cells take the brush
// colour, unless the colour changed or the engine never filled its load.
TEST(PlainPaintEngine, DirtyBrushRefillsOnlyItsEmptyCellsWhileTheColourStays)
{
    struct Row
    {
        char const* what;
        bool unfilled;
        float previous[3];
        bool refillsAll;
    };
    Row const rows[] = {
        {"same colour", false, {kRed, kGreen, kBlue}, false},
        {"another colour", false, {kRed, kGreen, kBlue + 1}, true},
        {"engine never filled", true, {kRed, kGreen, kBlue}, true},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        PaintRig rig(Family::Plain, ToolId::AQUARELLE_PAINT_WATERCOLOR, 64, 48);
        auto& engine = static_cast<BrushAquarellePaintEngineCPP&>(*rig.engine);
        engine.mLoadMapsUnfilled = r.unfilled;
        std::copy(r.previous, r.previous + 3, engine.mPreviousColor);
        rig.FillSheet(0.5f, 0, 0, 0.5f);
        rig.SetFootprint(0);
        fill_load(rig, 10);
        rig.LoadAt(0, 0, 0) = -1;
        rig.LoadAt(0, 5, 5) = -1;
        rig.LoadAt(0, 6, 6) = -1;
        rig.params.paintStepMax = 1;
        PaintRig::Args a;
        a.size = 4;
        a.loading = LoadingType::DIRTY;
        rig.Dab(20, 20, a);
        // Empty cells within reach (1 x 1 + 4), in the dab box and beyond
        // it, take the colour; farther out they stay empty.
        EXPECT_EQ(rig.LoadAt(0, 0, 0), kRed);
        EXPECT_EQ(rig.LoadAt(2, 0, 0), kBlue);
        EXPECT_EQ(rig.LoadAt(0, 5, 5), kRed);
        EXPECT_EQ(rig.LoadAt(0, 6, 6), -1.0f);
        float const kept = r.refillsAll ? kRed : 10;
        EXPECT_EQ(rig.LoadAt(0, 1, 0), kept);
        EXPECT_EQ(rig.LoadAt(1, -3, 2), r.refillsAll ? kGreen : 10);
        EXPECT_FALSE(engine.mLoadMapsUnfilled);
        EXPECT_EQ(engine.mPreviousColor[2], kBlue);
    }
}

// A Normal Brush's first dab loads the colour out to trunc(step x
// paintStepMax + SIZE) and no farther.
TEST(PlainPaintEngine, NormalBrushFirstDabLoadsTheColourOutToItsReach)
{
    PaintRig rig(Family::Plain, ToolId::AQUARELLE_PAINT_WATERCOLOR, 64, 48);
    rig.FillSheet(0.5f, 0, 0, 0.5f);
    rig.SetFootprint(0);
    fill_load(rig, -5);
    rig.medium->mStep = 3;
    rig.params.paintStepMax = 2;
    PaintRig::Args a;
    a.size = 10.5f;
    rig.Dab(20, 20, a);
    for (auto [dx, dy] : {std::pair{16, 16}, std::pair{-16, -16}, std::pair{0, 16}, std::pair{-16, 3}})
        EXPECT_EQ(rig.LoadAt(0, dx, dy), kRed) << dx << "," << dy;
    for (auto [dx, dy] : {std::pair{17, 0}, std::pair{0, -17}, std::pair{17, 17}})
        EXPECT_EQ(rig.LoadAt(0, dx, dy), -5.0f) << dx << "," << dy;
}

// A batched dab's box reaches past SIZE by the way the batch travelled:
// its first dab loads the whole box, which would otherwise lay down the
// black of load cells never filled.
TEST(PaintEngineFaults, BatchedFirstDabLoadsItsWholeBoxSoNoBlackIsLaidDown)
{
    PaintRig rig(Family::Plain, ToolId::AQUARELLE_PAINT_AIRBRUSH, 400, 300);
    rig.FillSheet(0.5f, 0, 0, 0.5f);
    rig.SetFootprint(0.5f);
    rig.params.paintStepMax = 6;
    PaintRig::Args a;
    a.size = 75.5f;
    rig.Dab(200, 150, a);
    int* ext = rig.fluid->mDabExtents;
    ext[1] = 120; // the batch went 45 cells to the right
    rig.medium->mPrevDab = Coord2d<int>(rig.L() + 200, rig.T() + 150);
    rig.engine->Draw(rig.L() + 200, rig.T() + 150, a.colour, *rig.medium->mpPosBuffer, a.size, true, a.mixRatio,
                     a.pickRatio, a.opacity, a.addWater, a.force, a.spread, a.loading);
    EXPECT_EQ(rig.LoadAt(0, 120, 0), kRed);
    EXPECT_EQ(rig.LoadAt(0, 120, -120), kRed);
    EXPECT_NEAR(rig.Colour(L::LayerMidR, 320, 150), kRed, 1e-3f);
}

// Pencil with a Clean loading passed: a Normal Brush, no pick-up, one
// deposit into the settled pigment; the moving pigment and the water stay.
TEST(PlainPaintEngine, PencilIgnoresTheLoadingAndSettlesItsPigment)
{
    PaintRig rig(Family::Plain, ToolId::AQUARELLE_PAINT_PENCIL, 64, 48);
    rig.FillSheet(0.3f, 0, 0, 0.5f);
    rig.SetFootprint(0.5f);
    PaintRig::Args a;
    a.size = 2;
    a.loading = LoadingType::EMPTY;
    rig.Dab(20, 20, a);
    EXPECT_EQ(rig.LoadAt(0, 1, 1), kRed);
    EXPECT_FLOAT_EQ(rig.MidA(20, 20), 1000); // 3000 x 0.5, up to the settle limit
    EXPECT_EQ(rig.DensA(20, 20), 0.0f);
    EXPECT_EQ(rig.Mass(20, 20), 0.3f);
    EXPECT_NEAR(rig.Colour(L::LayerMidR, 20, 20), kRed, 1e-3f);
    EXPECT_EQ(rig.Mark(20, 20), 1);
    EXPECT_EQ(rig.Mark(23, 20), 0);
}

// Ink with paintStepMax 1 and step 1: two sub-steps, laid down half way from
// the previous dab cell and at the dab itself.
TEST(PlainPaintEngine, InkDepositsInTwoSubStepsAlongTheWayFromThePreviousDab)
{
    PaintRig rig(Family::Plain, ToolId::AQUARELLE_PAINT_INK, 64, 48);
    rig.FillSheet(0.5f, 0, 0, 0.5f);
    rig.SetFootprint(0);
    rig.prerend->MapPrerend()[footprint_index(0, 0)] = 1;
    rig.params.paintStepMax = 1;
    rig.medium->mStep = 1;
    PaintRig::Args a;
    a.size = 3;
    a.first = false;
    rig.Dab(14, 10, a, 10, 10);
    for (int x = 8; x <= 16; ++x)
        EXPECT_EQ(rig.Mark(x, 10), x == 12 || x == 14 ? 1 : 0) << x;
    EXPECT_GT(rig.DensA(12, 10), 0.0f);
    EXPECT_GT(rig.DensA(14, 10), 0.0f);
}

// The moving terms of a wet medium, source and destination on one cell (the
// first dab of a stroke): amounts decay and gain, the flow blends in
// integers with an arithmetic shift.
TEST(PlainPaintEngine, WetDepositOnOneCellUsesTheIntegerFlowBlend)
{
    PaintRig rig(Family::Plain, ToolId::AQUARELLE_PAINT_INK, 64, 48);
    rig.FillSheet(0.5f, 0, 0, 0.5f);
    rig.SetFootprint(0);
    rig.prerend->MapPrerend()[footprint_index(0, 0)] = 1;
    rig.params.paintStepMax = 0;
    rig.PlainFlow(20, 20) = 100;
    PaintRig::Args a;
    a.size = 2;
    a.opacity = 1;
    a.addWater = 0.3f;
    rig.Dab(20, 20, a);
    // o2 = 0.3, q2 = 0.7: (76 x 100 + 128 + 178 x 100) >> 8.
    EXPECT_EQ(rig.PlainFlow(20, 20), 99);
    EXPECT_NEAR(rig.DensA(20, 20), 1500, 1e-2f);
    EXPECT_NEAR(rig.Mass(20, 20), 0.5f * 0.98f + 0.3f * 0.5f, 1e-5f);
    EXPECT_NEAR(rig.Colour(L::LayerDensG, 20, 20), kGreen, 1e-3f);
    // The settled pigment was below 1: it takes the moving colour.
    EXPECT_NEAR(rig.Colour(L::LayerMidB, 20, 20), kBlue, 1e-3f);
    EXPECT_EQ(rig.PlainFlow(21, 20), 0);
}

// The push is gated by Prerend2, which holds zeros: the velocity stays.
TEST(PlainPaintEngine, PushWithAnEmptySecondFootprintLeavesTheVelocity)
{
    PaintRig rig(Family::Plain, ToolId::AQUARELLE_PAINT_WATERCOLOR, 64, 48);
    rig.SetFootprint(1);
    std::vector<std::uint32_t> before = plane_bits(rig, false);
    PaintRig::Args a;
    a.force = 1;
    a.loading = LoadingType::EMPTY;
    rig.medium->mpPosBuffer->Push(Coord2d<float>(30, 0));
    rig.Dab(20, 20, a);
    EXPECT_EQ(plane_bits(rig, false), before);
    // With a second footprint it pushes along the move and spreads outward.
    float* two = rig.prerend->MapPrerend2();
    std::fill(two, two + kFootprintSize, 1.0f);
    a.spread = 0.5f;
    rig.Dab(20, 20, a);
    FluidPlaneView const u = rig.fluid->Layer_GetView(L::LayerU, 0);
    FluidPlaneView const v = rig.fluid->Layer_GetView(L::LayerV, 0);
    EXPECT_NEAR(u.At<float>(rig.Cell(20, 20)), 1.0f, 1e-6f);
    EXPECT_NEAR(u.At<float>(rig.Cell(22, 20)), 1.5f, 1e-6f);
    EXPECT_NEAR(v.At<float>(rig.Cell(20, 17)), -0.5f, 1e-6f);
    std::fill(two, two + kFootprintSize, 0.0f);
}

// The first dab of the widest airbrush at the longest step asked for a load
// reach of 6 x 100 + 150 cells, far past the 516 x 516 maps.
TEST(PaintEngineFaults, FirstDabOfTheWidestBrushAtTheLongestStepStaysInsideTheLoadMaps)
{
    for (Family f : {Family::Plain, Family::Second}) {
        SCOPED_TRACE(family_name(f));
        PaintRig rig(f, ToolId::AQUARELLE_PAINT_AIRBRUSH, 400, 400);
        rig.FillSheet(0.5f, 20, 20, f == Family::Plain ? 0.5f : 0.0f);
        rig.SetFootprint(0.5f);
        std::vector<std::uint32_t> const border = rig.Bits(true);
        rig.medium->mStep = 100;
        rig.params.paintStepMax = 6;
        PaintRig::Args a;
        a.size = 150;
        a.mixRatio = 0.5f;
        a.pickRatio = 0.5f;
        rig.Dab(200, 200, a);
        // Past the largest SIZE a medium offers as well.
        a.size = 400;
        rig.Dab(10, 390, a);
        a.first = false;
        rig.Dab(395, 5, a, 0, 399);
        EXPECT_EQ(rig.Bits(true), border);
        Sane const s = sanity(*rig.fluid);
        EXPECT_TRUE(s.finite);
        EXPECT_GE(s.lowest, 0.0f);
        if (f == Family::Plain) {
            EXPECT_EQ(rig.LoadAt(0, 256, 256), kRed);
            EXPECT_EQ(rig.LoadAt(2, -256, -256), kBlue);
        }
    }
}

// A wet sub-step lies past the dab when the step count is not whole, and
// between the dabs otherwise: near the edge its destination cells ran off
// the canvas, into the border and past the grid.
TEST(PaintEngineFaults, SubStepDestinationsPastTheCanvasEdgeWriteNoBorderCell)
{
    struct Row
    {
        ToolId::Enum tool;
        LoadingType::Enum loading;
        float step;
        int x, y, px, py;
    };
    Row const rows[] = {
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, LoadingType::NORMAL, 1.25f, 62, 46, 0, 0},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, LoadingType::NORMAL, 2, 62, 46, 0, 0},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, LoadingType::EMPTY, 1.25f, 1, 1, 63, 47},
        {ToolId::AQUARELLE_PAINT_ACRYLIC, LoadingType::FULL, 7.3f, 63, 0, -400, 300},
        {ToolId::AQUARELLE_PAINT_INK, LoadingType::NORMAL, 100, 0, 47, 2000, -2000},
        {ToolId::AQUARELLE_PAINT_PASTEL, LoadingType::NORMAL, 100, 63, 47, -900, -900},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(::testing::Message() << int(r.tool) << " at " << r.x << "," << r.y);
        PaintRig rig(Family::Plain, r.tool, 64, 48);
        rig.FillSheet(0.5f, 1500, 1500, 0.5f);
        fill_colours(rig, 10, 20, 30);
        rig.SetFootprint(0.8f);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                rig.PlainFlow(x, y) = 40;
        std::vector<std::uint32_t> const border = plane_bits(rig, true);
        rig.medium->mStep = r.step;
        rig.params.paintStepMax = 1;
        FluidEngine& e = *rig.fluid;
        e.mDabBBox = BoundingBox<int>(e.GetWidth(), e.GetHeight(), 1, 1);
        PaintRig::Args a;
        a.size = 20;
        a.loading = r.loading;
        a.addWater = 2;
        rig.Dab(r.x, r.y, a);
        a.first = false;
        rig.Dab(r.x, r.y, a, r.px, r.py);
        EXPECT_EQ(plane_bits(rig, true), border);
        // Every cell written lies in the changed box.
        FluidPlaneView const marks = rig.fluid->Layer_GetView(L::LayerChangeMap, 0);
        for (int cy = 0; cy < e.GetRows(); ++cy)
            for (int cx = 0; cx < e.GetStride(); ++cx) {
                bool const marked = marks.GetAsFloat(cy * e.GetStride() + cx) != 0.0f;
                ASSERT_TRUE(!marked || e.mDabBBox.Contains(cx, cy)) << cx << "," << cy;
            }
        Sane const s = sanity(e);
        EXPECT_TRUE(s.finite);
        EXPECT_GE(s.lowest, 0.0f);
    }
}

// Opacity 1 over a footprint of 1 or more asks for the amount of saturation
// 1, one entry past the 3000 of the inverse table: the last entry stands for it.
TEST(PaintEngineFaults, FullStrengthDepositStopsAtTheLastInverseSaturationEntry)
{
    PaintRig rig(Family::Second, ToolId::AQUARELLE_PAINT_PENCIL, 64, 48);
    rig.FillSheet(0.5f, 0, 0, 0);
    rig.SetFootprint(5);
    PaintRig::Args a;
    a.size = 3;
    a.opacity = 1;
    rig.Dab(20, 20, a);
    float const last = fluid_inverse_opacity_table()[kFluidOpacityTableSize - 1];
    EXPECT_EQ(rig.MidA(20, 20), last);
    EXPECT_EQ(rig.MidA(22, 19), last);
    rig.Dab(20, 20, a);
    EXPECT_EQ(rig.MidA(20, 20), 2 * last);
}

// The second family's pick-up runs only below a mix ratio of 1; its box
// starts at a column offset that is a multiple of four.
TEST(SecondPaintEngine, MixRatioOneKeepsTheLoadAndThePickUpStartsOnAGroupOfFour)
{
    for (float mix : {1.0f, 0.0f}) {
        SCOPED_TRACE(mix);
        PaintRig rig(Family::Second, ToolId::AQUARELLE_PAINT_WATERCOLOR, 128, 96);
        rig.FillSheet(0.5f, 500, 500, 0);
        fill_colours(rig, 30, 40, 60);
        rig.SetFootprint(0);
        PaintRig::Args a;
        a.size = 30.5f;
        a.mixRatio = mix;
        a.pickRatio = 0;
        rig.Dab(60, 40, a);
        if (mix == 1.0f) {
            for (int dx : {-32, -30, -28, 0, 30})
                EXPECT_EQ(rig.LoadAt(0, dx, 7), kRed) << dx;
            a.first = false;
            a.pickRatio = 0.5f;
            rig.Dab(61, 40, a);
            EXPECT_EQ(rig.LoadAt(1, 3, -30), kGreen);
            EXPECT_EQ(rig.LoadAt(1, 31, 0), 0.0f);
            continue;
        }
        EXPECT_EQ(rig.LoadAt(0, -30, 0), kRed);
        EXPECT_EQ(rig.LoadAt(0, -29, 5), kRed);
        float const ws = fluid_opacity(fluid_opacity_table(), 500);
        float const wm = 0.5f * ws;
        float const v = ws + wm + 0.000001f;
        float const keep = 1.0f - std::min(v, 1.0f);
        EXPECT_NEAR(rig.LoadAt(0, -28, 0), (ws + wm) * 30 / v * (1 - keep) + kRed * keep, 1e-3f);
        EXPECT_NEAR(rig.LoadAt(2, 30, -30), (ws + wm) * 60 / v * (1 - keep) + kBlue * keep, 1e-3f);
        // Beyond the square the load is zero.
        EXPECT_EQ(rig.LoadAt(0, 0, 31), 0.0f);
    }
}

// Without added water the pigment settles on a dry cell and joins the
// moving pigment on a cell that has some; the water stays either way.
TEST(SecondPaintEngine, WithoutWaterDryCellsSettleAndWetCellsTakeMovingPigment)
{
    for (float densA : {0.0f, 10.0f}) {
        SCOPED_TRACE(densA);
        PaintRig rig(Family::Second, ToolId::AQUARELLE_PAINT_WATERCOLOR, 64, 48);
        rig.FillSheet(0.7f, densA, 0, 0);
        rig.SetFootprint(1);
        PaintRig::Args a;
        a.size = 4;
        a.opacity = 0.5f;
        rig.Dab(20, 20, a);
        EXPECT_EQ(rig.Mass(20, 20), 0.7f);
        if (densA == 0.0f) {
            EXPECT_GT(rig.MidA(20, 20), 0.0f);
            EXPECT_EQ(rig.DensA(20, 20), 0.0f);
            EXPECT_NEAR(rig.Colour(L::LayerMidR, 20, 20), kRed, 1e-3f);
        } else {
            EXPECT_GT(rig.DensA(20, 20), densA);
            EXPECT_EQ(rig.MidA(20, 20), 0.0f);
            // The sheet's black and the load, weighed by their strengths.
            float const a = (1.0f - 0.4f * (128.0f / 255.0f)) * 0.5f;
            float const b = fluid_opacity(fluid_opacity_table(), densA) * (1.0f - a);
            EXPECT_NEAR(rig.Colour(L::LayerDensR, 20, 20), kRed * a / (a + b), 0.05f);
        }
        EXPECT_EQ(rig.Mark(24, 20), 1);
        EXPECT_EQ(rig.Mark(25, 20), 0);
    }
}

// A dry deposit of strength 0 over a trace of settled pigment (an amount
// below 1, whose saturation is 0) divided 0 by 0 into the colour.
TEST(PaintEngineFaults, ZeroStrengthDryDepositOverATraceOfPigmentKeepsItsColour)
{
    PaintRig rig(Family::Second, ToolId::AQUARELLE_PAINT_MARKER, 64, 48);
    rig.FillSheet(0.5f, 0, 0.5f, 0);
    fill_colours(rig, 30, 40, 60);
    rig.SetFootprint(0);
    PaintRig::Args a;
    a.size = 4;
    rig.Dab(20, 20, a);
    EXPECT_EQ(rig.Colour(L::LayerMidR, 20, 20), 30.0f);
    EXPECT_EQ(rig.MidA(20, 20), 0.5f);
    EXPECT_TRUE(sanity(*rig.fluid).finite);
}

TEST(SecondPaintEngine, AddedWaterWetsTheCellsUpToTheMassCapAndAWetnessOfOne)
{
    PaintRig rig(Family::Second, ToolId::AQUARELLE_PAINT_WATERCOLOR, 64, 48);
    rig.FillSheet(7.5f, 0, 0, 127);
    rig.SetFootprint(1);
    PaintRig::Args a;
    a.size = 4;
    a.addWater = 2;
    rig.Dab(20, 20, a);
    EXPECT_EQ(rig.Mass(20, 20), rig.params.massMax);
    EXPECT_EQ(rig.FlowValue(20, 20), 1.0f);
    EXPECT_GT(rig.DensA(20, 20), 0.0f);
}

// The pick-up and the deposit split their rows over the OpenMP team: one
// thread and eight give the same bits.
TEST(SecondPaintEngine, OneThreadAndEightGiveTheSameBits)
{
    auto run = [](int threads) {
#ifdef _OPENMP
        int const before = omp_get_max_threads();
        omp_set_num_threads(threads);
#else
        (void)threads;
#endif
        PaintRig rig(Family::Second, ToolId::AQUARELLE_PAINT_WATERCOLOR, 300, 200);
        std::mt19937 rng(7);
        for (L::Enum t : {L::LayerMass, L::LayerDensA, L::LayerMidA, L::LayerDensR, L::LayerDensG, L::LayerDensB,
                          L::LayerMidR, L::LayerMidG, L::LayerMidB, L::LayerPaper, L::LayerFlow}) {
            float* p = rig.F(t);
            for (int c = 0; c < rig.fluid->GetSize(); ++c)
                p[c] = t == L::LayerPaper ? float(rng() % 255) - 128.0f
                       : t == L::LayerFlow ? float(rng() % 2)
                                           : float(rng() % 3000) * (t == L::LayerMass ? 0.001f : 0.7f);
        }
        rig.prerend->ComputeMask(70, 1.5f);
        rig.prerend->ComputeLook(ToolId::AQUARELLE_PAINT_WATERCOLOR, 70, 0.8f);
        PaintRig::Args a;
        a.mixRatio = 0.5f;
        a.pickRatio = 0.2f;
        a.addWater = 1;
        a.force = 0.3f;
        a.spread = 0.2f;
        for (int i = 0; i < 12; ++i) {
            rig.medium->mpPosBuffer->Push(Coord2d<float>(float(20 * i), float(10 * i)));
            a.first = i == 0;
            a.addWater = i % 3 == 0 ? 0.0f : 1.0f;
            // Large dabs split their rows over the team, small ones do not.
            a.size = i % 4 == 3 ? 20.0f : 70.0f;
            rig.Dab(30 + 21 * i, 20 + 13 * i, a);
        }
#ifdef _OPENMP
        omp_set_num_threads(before);
#endif
        std::vector<std::uint32_t> bits = plane_bits(rig, false);
        std::vector<std::uint32_t> const load = load_bits(rig);
        bits.insert(bits.end(), load.begin(), load.end());
        return bits;
    };
    std::vector<std::uint32_t> const one = run(1);
    EXPECT_EQ(run(8), one);
}

// Every medium, with its own defaults, lays its colour on a wet sheet in both
// families, and no amount, water or flow goes below zero.
TEST(PaintEngine, EveryMediumPaintsOnAWetSheetInBothFamilies)
{
    for (Family f : {Family::Plain, Family::Second}) {
        for (ToolId::Enum tool : kPaintMedia) {
            SCOPED_TRACE(::testing::Message() << family_name(f) << " " << int(tool));
            PaintRig rig(f, tool, 256, 256);
            std::mt19937 rng(3);
            for (L::Enum t : {L::LayerMass, L::LayerDensA, L::LayerMidA}) {
                float* p = rig.F(t);
                for (int c = 0; c < rig.fluid->GetSize(); ++c)
                    p[c] = float(rng() % 1000) * (t == L::LayerMass ? 0.002f : 0.05f);
            }
            fill_colours(rig, 0, 0, 0);
            std::vector<std::uint32_t> const border = rig.Bits(true);
            BrushAquarellePaintInterface& m = *rig.medium;
            rig.prerend->ComputeMask(m.mSize, 1.0f);
            rig.prerend->ComputeLook(tool, m.mSize, 0.6f);
            if (f == Family::Plain) {
                float const* one = rig.prerend->MapBrushOne();
                std::copy(one, one + kFootprintSize, rig.prerend->MapPrerend());
            }
            rig.params.paintStepMax = tool <= ToolId::AQUARELLE_PAINT_INK ? 0 : 1;
            PaintRig::Args a;
            a.size = m.mSize;
            a.opacity = m.mOpacity;
            a.addWater = m.mAddWater;
            a.mixRatio = m.mMixRatio;
            a.pickRatio = m.mPickRatio;
            a.loading = m.mLoadingType;
            for (int i = 0; i < 20; ++i) {
                a.first = i == 0;
                int const x = 40 + 9 * i;
                rig.Dab(x, 128, a, x - 9, 128);
            }
            float reddest = 0;
            for (L::Enum t : {L::LayerDensR, L::LayerMidR}) {
                FluidPlaneView const v = rig.fluid->Layer_GetView(t, 0);
                for (int x = 40; x < 220; ++x)
                    reddest = std::max(reddest, v.At<float>(rig.Cell(x, 128)));
            }
            EXPECT_GT(reddest, 0.25f * kRed);
            Sane const s = sanity(*rig.fluid);
            EXPECT_TRUE(s.finite);
            EXPECT_GE(s.lowest, 0.0f);
            EXPECT_EQ(rig.Bits(true), border);
        }
    }
}
