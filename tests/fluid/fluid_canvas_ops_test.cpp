#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "wet_artwork.h"

using L = FluidEngine_LayerType;

namespace {

// Every ActionFluidEnd the controller emits.
struct Announcements
{
    std::vector<int> types;

    explicit Announcements(Fluid* fluid)
    {
        QObject::connect(fluid, &Fluid::ActionFluidEnd, [this](FluidActionType::Enum t) { types.push_back(int(t)); });
    }
};

// Sum over every cell of the sheet, in double.
double plane_sum(WetArtwork& art, L::Enum type)
{
    FluidPlaneView const v = art.View(type);
    double s = 0.0;
    for (int k = 0; k < art.engine->GetSize(); ++k)
        s += v.GetAsFloat(k);
    return s;
}

// Water and pigment in the middle of the sheet, as a brush leaves them
// during render-only passes (no step has seen them yet).
void paint_wet(WetArtwork& art, std::mt19937& rng, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            art.F(L::LayerMass, x, y) = 0.5f + float(rng() % 100u) / 100.0f;
            art.F(L::LayerDensA, x, y) = float(rng() % 2000u);
            art.F(L::LayerDensR, x, y) = 200.0f;
            art.F(L::LayerMidA, x, y) += float(rng() % 500u);
            art.View(L::LayerChangeMap).At<std::uint8_t>(art.Cell(x, y)) = 1;
        }
    art.engine->mDabBBox = art.engine->ToEngineBBox(BoundingBox<int>(x0, y0, x1, y1));
}

struct CanvasOps : ::testing::Test
{
    WetArtwork art{24, 20};
    LayerFluid* layer = nullptr;

    void SetUp() override
    {
        layer = art.AddWetLayer();
        art.MakeCurrent(layer);
        art.fluid->Update(0);
    }
};

} // namespace

TEST_F(CanvasOps, WetAllRaisesFlowFromThePaperWithinTheBounds)
{
    struct Row
    {
        float paper;
        std::int32_t before;
        int flowMax;
        std::int32_t after;
    };
    Row const rows[] = {
        {0.0f, 0, 255, 255},    // 510 capped at flowMax
        {0.0f, 0, 100, 100},    //
        {0.5f, 10, 255, 255},   // trunc(0.5 * 510)
        {1.0f, 40, 255, 40},    // dry paper leaves it
        {1.0f, -7, 255, 0},     // but never negative
        {1.0f, 300, 255, 255},  // nor above flowMax
        {0.9f, 60, 255, 60},    // 51 is below what is there
    };
    Announcements heard(art.fluid.get());
    for (Row const& r : rows) {
        FluidPlaneView const paper = art.View(L::LayerPaper);
        FluidPlaneView const flow = art.View(L::LayerFlow);
        for (int k = 0; k < art.engine->GetSize(); ++k) {
            paper.At<float>(k) = r.paper;
            flow.At<std::int32_t>(k) = r.before;
        }
        art.fluid->mParams.flowMax = r.flowMax;
        art.engine->WetAllCanvas();
        BoundingBox<int> const b = art.engine->GetBBox();
        EXPECT_EQ(flow.At<std::int32_t>(b.y0 * art.engine->GetStride() + b.x0), r.after) << "paper " << r.paper;
        EXPECT_EQ(flow.At<std::int32_t>(b.y1 * art.engine->GetStride() + b.x1), r.after) << "paper " << r.paper;
        // Row 0 is outside the bounds.
        EXPECT_EQ(flow.At<std::int32_t>(5), r.before);
    }
    EXPECT_EQ(heard.types, std::vector<int>(std::size(rows), 3));
    EXPECT_EQ(art.engine->GetUpdateBBox(), art.engine->GetBBox());
}

TEST_F(CanvasOps, EachOperationAnnouncesItselfExactlyOnce)
{
    Announcements heard(art.fluid.get());
    art.engine->WetAllCanvas();
    art.engine->DryAllCanvas();
    art.engine->DryFastAllCanvas();
    EXPECT_EQ(heard.types, (std::vector<int>{3, 2, 4}));
}

TEST_F(CanvasOps, DryAllZeroesFlowAndVelocityAndKeepsEveryCellsPigment)
{
    std::mt19937 rng(5);
    paint_wet(art, rng, 3, 4, 15, 12);
    FluidPlaneView const u = art.View(L::LayerU);
    FluidPlaneView const flow = art.View(L::LayerFlow);
    for (int k = 0; k < art.engine->GetSize(); ++k) {
        u.At<float>(k) = 0.25f;
        flow.At<std::int32_t>(k) = 77;
    }
    std::vector<double> pigment(art.engine->GetSize());
    for (int k = 0; k < art.engine->GetSize(); ++k)
        pigment[k] = double(art.View(L::LayerDensA).At<float>(k)) + art.View(L::LayerMidA).At<float>(k);

    art.engine->DryAllCanvas();
    EXPECT_TRUE(art.engine->IsDry());
    EXPECT_FALSE(art.fluid->mParams.dryAllRequest);
    BoundingBox<int> const b = art.engine->GetBBox();
    int const stride = art.engine->GetStride();
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            ASSERT_EQ(flow.At<std::int32_t>(y * stride + x), 0);
            ASSERT_EQ(u.At<float>(y * stride + x), 0.0f);
        }
    for (int k = 0; k < art.engine->GetSize(); ++k) {
        double const now = double(art.View(L::LayerDensA).At<float>(k)) + art.View(L::LayerMidA).At<float>(k);
        ASSERT_NEAR(now, pigment[k], 1e-3 + pigment[k] * 1e-6) << "cell " << k;
    }
    EXPECT_EQ(plane_sum(art, L::LayerDensA), 0.0);
}

// The step of a running simulation used to lower the request without drying
// when the last recomputed region had looked dry: a brush's water from
// render-only passes was left, and its carried pigment, which the wet layer
// does not store, was lost at the next flush.
TEST_F(CanvasOps, DryAllRequestIsNotDroppedWhileWaterRemains)
{
    std::mt19937 rng(9);
    ASSERT_FALSE(art.engine->IsWet());
    paint_wet(art, rng, 6, 6, 9, 9);
    double const pigment = plane_sum(art, L::LayerDensA) + plane_sum(art, L::LayerMidA);

    for (bool fast : {false, true}) {
        if (fast)
            paint_wet(art, rng, 10, 2, 12, 4);
        double const before = plane_sum(art, L::LayerDensA) + plane_sum(art, L::LayerMidA);
        if (fast)
            art.engine->DryFastAllCanvas();
        else
            art.engine->DryAllCanvas();
        EXPECT_TRUE(art.engine->IsDry()) << (fast ? "fast" : "plain");
        EXPECT_EQ(plane_sum(art, L::LayerDensA), 0.0);
        EXPECT_NEAR(plane_sum(art, L::LayerMidA), before, before * 1e-6);
    }
    EXPECT_GT(pigment, 0.0);
}

TEST_F(CanvasOps, DryFastLeavesFlowAndVelocityButClearsTheSplitVelocity)
{
    std::mt19937 rng(13);
    paint_wet(art, rng, 2, 2, 20, 17);
    FluidPlaneView const u = art.View(L::LayerU);
    FluidPlaneView const flow = art.View(L::LayerFlow);
    for (int k = 0; k < art.engine->GetSize(); ++k) {
        u.At<float>(k) = 0.125f;
        flow.At<std::int32_t>(k) = 33;
        art.engine->GetSplitU()[k] = 1.0f;
        art.engine->GetSplitV()[k] = -1.0f;
    }
    art.engine->DryFastAllCanvas();
    EXPECT_TRUE(art.engine->IsDry());
    for (int k = 0; k < art.engine->GetSize(); ++k) {
        ASSERT_EQ(art.engine->GetSplitU()[k], 0.0f);
        ASSERT_EQ(art.engine->GetSplitV()[k], 0.0f);
        ASSERT_EQ(flow.At<std::int32_t>(k), 33);
    }
    // The forced drying step runs no velocity update.
    EXPECT_EQ(u.At<float>(art.Cell(10, 10)), 0.125f);
}

TEST(FluidCanvasOps, DryingAfterFlowingStepsKeepsThePigmentOfTheSheet)
{
    // Far enough from the edges that nothing flows out in 30 steps.
    WetArtwork art(64, 64);
    art.MakeCurrent(art.AddWetLayer());
    art.fluid->Update(0);
    std::mt19937 rng(21);
    art.engine->WetAllCanvas();
    paint_wet(art, rng, 26, 26, 37, 37);
    double const before = plane_sum(art, L::LayerDensA) + plane_sum(art, L::LayerMidA);
    for (int i = 0; i < 30; ++i)
        art.fluid->Update(2);
    double const flowed = plane_sum(art, L::LayerDensA) + plane_sum(art, L::LayerMidA);
    EXPECT_NEAR(flowed, before, before * 1e-5);

    art.engine->DryAllCanvas();
    EXPECT_TRUE(art.engine->IsDry());
    EXPECT_EQ(plane_sum(art, L::LayerDensA), 0.0);
    EXPECT_NEAR(plane_sum(art, L::LayerMidA), before, before * 1e-5);
}

TEST(FluidCanvasOps, AnEngineWithoutControllerStillOperates)
{
    PlainEngine e(8, 8);
    e.Flow(5, 5) = 0;
    e->WetAllCanvas();
    e->DryAllCanvas();
    e->DryFastAllCanvas();
    // No owner to step it: the request waits for the next step.
    EXPECT_TRUE(e.params.dryAllRequest);
    EXPECT_EQ(e.Flow(5, 5), 0);
}
