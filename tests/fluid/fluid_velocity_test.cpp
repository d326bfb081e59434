#include <gtest/gtest.h>

#include <cmath>

#include "fluid_phase_support.h"

using L = FluidEngine_LayerType;

TEST(FluidSlope, Table)
{
    struct Row { float before, at, after, slope; };
    Row const rows[] = {
        {2, 1, 3, -1}, {3, 2, 1, 1}, {1, 2, 3, -1}, {1, 3, 2, -1}, {3, 1, 2, 1},
        {1, 1, 1, 0}, {0.5f, 0.25f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.5f, 0.0f},
    };
    for (Row const& r : rows)
        EXPECT_EQ(fluid_slope(r.before, r.at, r.after), r.slope) << r.before << " " << r.at << " " << r.after;
}

TEST(FluidVelocityDiffusion, LightDiffusionSmoothsOnlyWetCellsAndClamps)
{
    PhaseSheet e(20, 20);
    e.MarkAll();
    e.params.maxLimitUV = 0.6f;
    // Wet cell: the mean of itself and its four neighbours.
    int const x = 8, y = 8;
    e.Mass(x, y) = 0.3f;
    e.U(x, y) = 0.5f, e.V(x, y) = -0.25f;
    e.U(x - 1, y) = 0.25f, e.U(x + 1, y) = 0.5f, e.U(x, y - 1) = 1.0f, e.U(x, y + 1) = 0.25f;
    e.V(x - 1, y) = 0.25f;
    // Cells at or below massLimit2 pass their velocity on, clamped.
    e.Mass(12, 12) = 0.05f;
    e.U(12, 12) = 2.0f, e.V(12, 12) = -0.125f;
    e.U(13, 12) = 0.5f;
    // An unmarked cell is not written.
    e.Marks()[e.Index(15, 15)] = 0;
    e.DU(15, 15) = 7.0f;

    e.DiffuseLight();
    EXPECT_FLOAT_EQ(e.DU(x, y), 0.2f * (1.0f + 0.25f + 0.5f + 0.25f + 0.5f));
    EXPECT_FLOAT_EQ(e.DV(x, y), 0.2f * (-0.25f + 0.25f));
    EXPECT_EQ(e.DU(12, 12), 0.6f);
    EXPECT_EQ(e.DV(12, 12), -0.125f);
    EXPECT_EQ(e.DU(15, 15), 7.0f);

    // A fast wet neighbourhood is clamped after smoothing.
    e.U(x - 1, y) = e.U(x + 1, y) = e.U(x, y - 1) = e.U(x, y + 1) = e.U(x, y) = 3.0f;
    e.DiffuseLight();
    EXPECT_EQ(e.DU(x, y), 0.6f);
}

// One cell of the full diffusion with everything around it chosen by hand.
// Flow 255 under the look-ahead cells makes the damping factor 1 unless a
// row says otherwise.
TEST(FluidVelocityDiffusion, FullDiffusionCases)
{
    struct Row
    {
        char const* what;
        void (*setUp)(PhaseSheet&, int x, int y);
        float u, v;
    };
    auto const flowEverywhere = [](PhaseSheet& e) {
        std::fill(e.FlowPlane(), e.FlowPlane() + e->GetSize(), 255);
    };
    Row const rows[] = {
        {"water slope", [](PhaseSheet& e, int x, int y) {
             e.Mass(x - 1, y) = 0.15f, e.Mass(x + 1, y) = 0.05f;
             e.Mass(x, y - 1) = 0.05f, e.Mass(x, y + 1) = 0.15f;
         }, 0.05f, -0.05f},
        {"steep water slope clamped", [](PhaseSheet& e, int x, int y) {
             e.Mass(x - 1, y) = 1.0f, e.Mass(x + 1, y) = 0.0f;
         }, 0.2f, 0.0f},
        {"paper texture", [](PhaseSheet& e, int x, int y) {
             float* paper = e.Plane(L::LayerPaper);
             paper[e.Index(x - 1, y)] = 0.75f, paper[e.Index(x, y)] = 0.25f, paper[e.Index(x + 1, y)] = 0.5f;
             paper[e.Index(x, y - 1)] = 0.0f, paper[e.Index(x, y + 1)] = 0.125f;
         }, 0.25f * 0.2f, (0.0f - 0.125f) * 0.2f},
        {"pigment relief, clamped, in place of the paper", [](PhaseSheet& e, int x, int y) {
             e.params.paintStruct = 0.001f, e.params.paintStructLimit = 0.05f;
             float* midA = e.Plane(L::LayerMidA);
             midA[e.Index(x - 1, y)] = 2100.0f, midA[e.Index(x, y)] = 2040.0f, midA[e.Index(x + 1, y)] = 1900.0f;
             midA[e.Index(x, y - 1)] = 2030.0f, midA[e.Index(x, y + 1)] = 2060.0f;
             e.Plane(L::LayerPaper)[e.Index(x - 1, y)] = 1.0f;
             e.Plane(L::LayerPaper)[e.Index(x, y)] = 0.5f;
         }, 0.05f, -0.01f},
        {"pigment relief off", [](PhaseSheet& e, int x, int y) {
             e.params.paintStruct = 0.0f, e.params.paintStructLimit = 0.05f;
             e.DensA(x, y) = 2500.0f;
             e.Plane(L::LayerMidA)[e.Index(x - 1, y)] = 3000.0f;
             e.Plane(L::LayerPaper)[e.Index(x - 1, y)] = 1.0f;
             e.Plane(L::LayerPaper)[e.Index(x, y)] = 0.5f;
         }, 0.0f, 0.0f},
        {"deep water smooths with the neighbours' velocity", [](PhaseSheet& e, int x, int y) {
             e.Mass(x, y) = 0.5f;
             e.Mass(x - 1, y) = e.Mass(x + 1, y) = e.Mass(x, y - 1) = e.Mass(x, y + 1) = 0.5f;
             e.U(x, y) = 0.25f, e.U(x - 1, y) = 0.5f, e.U(x + 1, y) = 0.25f, e.U(x, y + 1) = 0.5f;
             e.V(x, y - 1) = -0.5f;
         }, (0.25f + 0.5f + 0.25f + 0.5f) * 0.2f, -0.5f * 0.2f},
        {"look-ahead damps by the water three cells on", [](PhaseSheet& e, int x, int y) {
             // s = 4 / 0.6: the look-ahead lands on (x + 3, y).
             e.U(x, y) = 0.5f;
             e.Mass(x + 3, y) = 1.5f;
             e.FlowPlane()[e.Index(x + 3, y)] = 17;
         }, 0.5f * (17 * 0.011764707f), 0.0f},
        {"look-ahead damping floor", [](PhaseSheet& e, int x, int y) {
             e.U(x, y) = 0.5f;
             e.FlowPlane()[e.Index(x + 3, y)] = 0;
         }, 0.5f * 0.05f, 0.0f},
        {"clamped to the velocity limit", [](PhaseSheet& e, int x, int y) {
             e.U(x, y) = -3.0f, e.V(x, y) = 0.1f;
         }, -0.6f, 0.1f},
    };
    for (Row const& r : rows) {
        PhaseSheet e(24, 24);
        e.MarkAll();
        flowEverywhere(e);
        int const x = 12, y = 12;
        e.Mass(x, y) = 0.1f;
        r.setUp(e, x, y);
        e.Diffuse();
        EXPECT_NEAR(e.DU(x, y), r.u, 1e-6) << r.what;
        EXPECT_NEAR(e.DV(x, y), r.v, 1e-6) << r.what;
    }
}

TEST(FluidVelocityDiffusion, PaperWetnessUnderDeepWater)
{
    PhaseSheet e(24, 24);
    e.MarkAll();
    e.params.flowMax = 200;
    float* paper = e.Plane(L::LayerPaper);
    struct Row { int x; float mass, paper; std::int32_t before, after; };
    Row const rows[] = {
        {6, 3.5f, 0.0f, 10, 200},  // capped by flowMax
        {8, 3.5f, 0.75f, 255, 127}, // lowered too
        {10, 3.0f, 0.75f, 50, 50}, // not deep enough
        {12, 4.0f, 1.0f, 80, 0},
    };
    for (Row const& r : rows) {
        e.Mass(r.x, 10) = r.mass;
        paper[e.Index(r.x, 10)] = r.paper;
        e.FlowPlane()[e.Index(r.x, 10)] = r.before;
    }
    e.Diffuse();
    for (Row const& r : rows)
        EXPECT_EQ(e.FlowPlane()[e.Index(r.x, 10)], r.after) << r.x;
}

TEST(FluidVelocityDiffusion, LookAheadOutsideThePlaneLeavesTheVelocityUndamped)
{
    // From cell (1, 1) an upward look-ahead lands before index 0, from the
    // last processed row a downward one lands past the end.
    PhaseSheet e(10, 10);
    e.MarkAll();
    e.params.maxLimitUV = 4.0f;
    int const last = e->GetRows() - 2;
    e.V(1, 1) = -1.0f;
    e.V(5, last) = 1.0f;
    // A look-ahead inside the plane, for contrast.
    e.V(5, 5) = 1.0f;
    e.Diffuse();
    EXPECT_EQ(e.DV(1, 1), -1.0f);
    EXPECT_EQ(e.DV(5, last), 1.0f);
    EXPECT_EQ(e.DV(5, 5), 0.05f);
}

TEST(FluidVelocityDiffusion, LookAheadReadsTheWetnessFromBeforeThePass)
{
    // Cell A looks ahead at deep water B whose wetness the same pass lowers;
    // A sees the old wetness for any number of threads.
    for (int threads : {1, 3}) {
        with_threads(threads, [&] {
            PhaseSheet e(24, 40);
            e.MarkAll();
            e.params.waterSpeed = 4.0f;
            e.U(8, 8) = 0.0f, e.V(8, 8) = 0.5f; // looks at (8, 11)
            e.Mass(8, 11) = 3.2f;
            e.Plane(L::LayerPaper)[e.Index(8, 11)] = 1.0f; // new wetness 0
            e.FlowPlane()[e.Index(8, 11)] = 85;
            e.Diffuse();
            float const c = 3.2f - 4.0f + 85 * 0.011764707f;
            ASSERT_GT(c, 0.1f);
            EXPECT_NEAR(e.DV(8, 8), 0.5f * c, 1e-6) << threads;
            EXPECT_EQ(e.FlowPlane()[e.Index(8, 11)], 0);
        });
    }
}

TEST(FluidVelocityAdvection, TiltGivesEachMarkedCellMassTimesTilt)
{
    for (bool split : {false, true}) {
        PhaseSheet e(16, 12);
        e.MarkAll();
        e.params.tiltSpeedX = 0.004f;
        e.params.tiltSpeedY = 0.0f;
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> mass(0.0f, 3.0f);
        for (int k = 0; k < e->GetSize(); ++k) {
            e->GetMassBuffer().Current()[k] = mass(rng);
            e->GetRatio()[k] = 9.0f;
        }
        e.Marks()[e.Index(6, 6)] = 0;
        e.U(6, 6) = 0.75f;
        if (split)
            e.AdvectSplit();
        else
            e.Advect();
        BoundingBox<int> const b = e->GetBBox();
        for (int cy = b.y0 + 2; cy <= b.y1 - 2; ++cy)
            for (int cx = b.x0 + 2; cx <= b.x1 - 2; ++cx) {
                if (cx == 6 && cy == 6)
                    continue;
                int const k = e.Index(cx, cy);
                float const u = split ? e->GetSplitU()[k] : e.U(cx, cy);
                float const v = split ? e->GetSplitV()[k] : e.V(cx, cy);
                ASSERT_EQ(u, e.Mass(cx, cy) * 0.004f) << cx << "," << cy;
                ASSERT_EQ(v, 0.0f);
                ASSERT_EQ(e->GetRatio()[k], 0.0f);
            }
        EXPECT_EQ(e.U(6, 6), 0.75f);
        EXPECT_EQ(e->GetRatio()[e.Index(6, 6)], 9.0f);
        EXPECT_EQ(e->GetPeakVelocity(), 0.0f);
    }
}

TEST(FluidVelocityAdvection, BilinearSampleOfALinearFieldAndThePeak)
{
    PhaseSheet e(30, 20);
    e.MarkAll();
    auto fu = [](float x, float y) { return 0.01f * x + 0.005f * y - 0.2f; };
    auto fv = [](float x, float y) { return -0.02f * y + 0.003f * x + 0.25f; };
    for (int cy = 0; cy < e->GetRows(); ++cy)
        for (int cx = 0; cx < e->GetStride(); ++cx) {
            e.DU(cx, cy) = fu(float(cx), float(cy));
            e.DV(cx, cy) = fv(float(cx), float(cy));
        }
    e.Advect();
    float peak = 0.0f;
    BoundingBox<int> const b = e->GetBBox();
    for (int cy = b.y0 + 2; cy <= b.y1 - 2; ++cy)
        for (int cx = b.x0 + 2; cx <= b.x1 - 2; ++cx) {
            float const u = fu(float(cx), float(cy)), v = fv(float(cx), float(cy));
            ASSERT_NEAR(e.U(cx, cy), fu(cx - u, cy - v), 1e-5) << cx << "," << cy;
            ASSERT_NEAR(e.V(cx, cy), fv(cx - u, cy - v), 1e-5) << cx << "," << cy;
        }
    for (int cy = b.y0; cy <= b.y1; ++cy)
        for (int cx = b.x0; cx <= b.x1; ++cx)
            peak = std::max({peak, std::fabs(fu(float(cx), float(cy))), std::fabs(fv(float(cx), float(cy)))});
    EXPECT_EQ(e->GetPeakVelocity(), peak);
    // The boundary points out of the sheet afterwards.
    EXPECT_EQ(e.U(1, 5), -0.1f);
    EXPECT_EQ(e.V(5, e->GetRows() - 2), 0.1f);
}

TEST(FluidVelocityAdvection, SplitAdvectionBoundary)
{
    PhaseSheet e(10, 8);
    e.MarkAll();
    e.AdvectSplit();
    int const s = e->GetStride(), r = e->GetRows();
    float const* su = e->GetSplitU();
    float const* sv = e->GetSplitV();
    EXPECT_EQ(su[3 * s + 0], -0.1f);
    EXPECT_EQ(su[3 * s + s - 1], 0.1f);
    EXPECT_EQ(su[0], 0.0f);
    EXPECT_EQ(sv[3 * s + 0], 0.0f);
    EXPECT_EQ(sv[s + 4], -0.1f);
    EXPECT_EQ(sv[(r - 1) * s + 4], 0.1f);
}

TEST(FluidVelocityAdvection, TracedPointFarOutsideThePlaneSamplesTheNearestCells)
{
    PhaseSheet e(12, 10);
    e.MarkAll();
    e.params.maxLimitUV = 4.0f;
    int const s = e->GetStride(), r = e->GetRows();
    for (int k = 0; k < e->GetSize(); ++k) {
        e->GetDiffusedVelocity()[2 * k] = 0.0f;
        e->GetDiffusedVelocity()[2 * k + 1] = 0.0f;
    }
    // Corner cells of the plane hold marker velocities.
    e.DU(0, r - 1) = 0.5f;
    e.DU(s - 1, 0) = 0.25f;
    e.DU(3, 3) = 60.0f, e.DV(3, 3) = -60.0f;  // traced towards the bottom left
    e.DU(9, 4) = -60.0f, e.DV(9, 4) = 60.0f;  // and the top right
    e.Advect();
    EXPECT_NEAR(e.U(3, 3), 0.5f, 1e-5);
    EXPECT_NEAR(e.U(9, 4), 0.25f, 1e-5);
    EXPECT_EQ(e->GetPeakVelocity(), 60.0f);
}

TEST(FluidVelocityProjection, OnePassByHand)
{
    PhaseSheet e(20, 20);
    e.MarkAll();
    e.params.projectForce = 0.7f;
    std::fill(e->GetSplitU(), e->GetSplitU() + e->GetSize(), 0.0f);
    std::fill(e->GetSplitV(), e->GetSplitV() + e->GetSize(), 0.0f);
    int const x = 10, y = 10;
    e->GetSplitU()[e.Index(x, y)] = 1.0f;
    e->GetSplitV()[e.Index(x, y)] = 0.5f;
    e.U(x, y) = 0.1f, e.V(x, y) = 0.2f;
    e.Project();
    float const* temp2 = e.Plane(L::LayerTemp2);
    float const* temp1 = e.Plane(L::LayerTemp1);
    // Negative divergence of one outflowing cell, then the pressure around it.
    EXPECT_EQ(temp2[e.Index(x - 1, y)], -1.0f);
    EXPECT_EQ(temp2[e.Index(x + 1, y)], 1.0f);
    EXPECT_EQ(temp2[e.Index(x, y - 1)], -0.5f);
    EXPECT_EQ(temp2[e.Index(x, y + 1)], 0.5f);
    EXPECT_EQ(temp2[e.Index(x, y)], 0.0f);
    EXPECT_EQ(temp1[e.Index(x - 1, y)], -0.25f);
    EXPECT_EQ(temp1[e.Index(x + 1, y)], 0.25f);
    EXPECT_EQ(temp1[e.Index(x, y)], 0.0f);
    EXPECT_EQ(temp1[e.Index(x - 2, y)], -0.0625f);
    float const f = 0.7f * 0.5f;
    EXPECT_EQ(e.U(x, y), 0.1f + (-0.25f - 0.25f) * f);
    EXPECT_EQ(e.V(x, y), 0.2f + (-0.125f - 0.125f) * f);
    EXPECT_EQ(e.U(x - 1, y), (-0.0625f - 0.0f) * f);
    EXPECT_EQ(e.U(1, 5), -0.1f);
}

TEST(FluidVelocityProjection, CorrectionLeavingTheBoundsIsDroppedPerComponent)
{
    PhaseSheet e(20, 20);
    e.MarkAll();
    e.params.maxLimitUV = 4.0f;
    std::fill(e->GetSplitU(), e->GetSplitU() + e->GetSize(), 0.0f);
    std::fill(e->GetSplitV(), e->GetSplitV() + e->GetSize(), 0.0f);
    e.U(3, 10) = 2.5f, e.V(3, 10) = 0.5f;   // 3 - 2.5 < 1: u dropped
    e.U(10, 24) = 0.25f, e.V(10, 24) = -2.5f; // 24 + 2.5 > 26: v dropped
    e.U(10, 10) = 2.0f, e.V(10, 10) = -2.0f;  // stays inside
    e.Project();
    EXPECT_EQ(e.U(3, 10), 0.0f);
    EXPECT_EQ(e.V(3, 10), 0.5f);
    EXPECT_EQ(e.U(10, 24), 0.25f);
    EXPECT_EQ(e.V(10, 24), 0.0f);
    EXPECT_EQ(e.U(10, 10), 2.0f);
    EXPECT_EQ(e.V(10, 10), -2.0f);
}

TEST(FluidVelocityProjection, NoCyclesLeavesTheVelocityArrayAlone)
{
    PhaseSheet e(12, 12);
    e.MarkAll();
    e.params.projectCycles = 0;
    std::fill(e->GetSplitU(), e->GetSplitU() + e->GetSize(), 0.5f);
    e.FillPlane(e->GetVelocity(), 2 * e->GetSize(), 0.75f);
    e.Project();
    for (int k = 0; k < 2 * e->GetSize(); ++k)
        ASSERT_EQ(e->GetVelocity()[k], 0.75f) << k;

    // Through the step: on every third step the velocity keeps the previous step's values.
    PlainEngine s(30, 30);
    s.params.projectCycles = 0;
    s.params.tiltSpeedX = 0.005f;
    auto image = make_image(30, 30);
    for (int cy = 8; cy < 30; ++cy)
        for (int cx = 8; cx < 30; ++cx)
            s.F(L::LayerMass, cx, cy) = 1.0f;
    s->Step(2, image.get(), 2);
    std::vector<std::uint8_t> const before = plane_bytes(*s, L::LayerU);
    s->Step(3, image.get(), 2);
    EXPECT_TRUE(plane_bytes(*s, L::LayerU) == before);
    s->Step(4, image.get(), 2);
    EXPECT_FALSE(plane_bytes(*s, L::LayerU) == before);
}

TEST(FluidVelocity, EvenlyWetStillSheetStaysStill)
{
    // Pass by pass: a flat, still sheet with the same water everywhere and
    // no tilt gives every canvas cell the velocity 0.
    {
        PhaseSheet e(20, 16);
        e.MarkAll();
        e.FillPlane(e->GetMassBuffer().Current(), e->GetSize(), 0.7f);
        e.FillPlane(e.Plane(L::LayerPaper), e->GetSize(), 0.4f);
        BoundingBox<int> const inner = e->GetInnerBBox();
        auto still = [&](char const* what, float const* u, float const* v, int step) {
            for (int cy = inner.y0; cy <= inner.y1; ++cy)
                for (int cx = inner.x0; cx <= inner.x1; ++cx) {
                    int const k = e.Index(cx, cy);
                    ASSERT_EQ(u[step * k], 0.0f) << what << " " << cx << "," << cy;
                    ASSERT_EQ(v[step * k], 0.0f) << what << " " << cx << "," << cy;
                }
        };
        e.DiffuseLight();
        still("light diffusion", e->GetDiffusedVelocity(), e->GetDiffusedVelocity() + 1, 2);
        e.Diffuse();
        still("diffusion", e->GetDiffusedVelocity(), e->GetDiffusedVelocity() + 1, 2);
        e.Advect();
        still("advection", e->GetVelocity(), e->GetVelocity() + 1, 2);
        e.AdvectSplit();
        still("split advection", e->GetSplitU(), e->GetSplitV(), 1);
    }

    // Whole steps, counters 1 to 12: the water leaving at the sheet's edge
    // disturbs at most 3 cells further in per step; everything further in
    // stays still and evenly wet.
    PlainEngine e(100, 100);
    auto image = make_image(100, 100);
    FluidPlaneView const mass = e.View(L::LayerMass);
    for (int k = 0; k < e->GetSize(); ++k)
        mass.At<float>(k) = 0.8f;
    // Two threads: a full team is slow on a busy machine and the result
    // does not depend on the count.
    with_threads(2, [&] {
        for (int counter = 1; counter <= 12; ++counter)
            e->Step(counter, image.get(), 2);
    });
    float const centre = e.F(L::LayerMass, 54, 54);
    EXPECT_LT(centre, 0.8f);
    for (int cy = 40; cy < 68; ++cy)
        for (int cx = 40; cx < 68; ++cx) {
            ASSERT_EQ(e.F(L::LayerU, cx, cy), 0.0f) << cx << "," << cy;
            ASSERT_EQ(e.F(L::LayerV, cx, cy), 0.0f) << cx << "," << cy;
            ASSERT_EQ(e.F(L::LayerMass, cx, cy), centre) << cx << "," << cy;
        }
}

TEST(FluidVelocity, TiltedSheetRunsDownhill)
{
    struct Row { float tiltX, tiltY; };
    Row const rows[] = {{0.005f, 0.0f}, {0.0f, -0.005f}};
    for (Row const& r : rows) {
        PlainEngine e(90, 90);
        e.params.tiltSpeedX = r.tiltX;
        e.params.tiltSpeedY = r.tiltY;
        auto image = make_image(90, 90);
        for (int cy = 40; cy < 56; ++cy)
            for (int cx = 40; cx < 56; ++cx)
                e.F(L::LayerMass, cx, cy) = 1.5f;
        auto centre = [&] {
            double m = 0.0, mx = 0.0, my = 0.0;
            for (int cy = 0; cy < e->GetRows(); ++cy)
                for (int cx = 0; cx < e->GetStride(); ++cx) {
                    double const w = e.F(L::LayerMass, cx, cy);
                    m += w, mx += w * cx, my += w * cy;
                }
            return std::make_pair(mx / m, my / m);
        };
        auto const before = centre();
        with_threads(2, [&] {
            for (int counter = 1; counter <= 40; ++counter)
                e->Step(counter, image.get(), 2);
        });
        auto const after = centre();
        double const dx = after.first - before.first;
        double const dy = after.second - before.second;
        // About two thirds of a cell in 40 steps.
        double const downhill = (dx * r.tiltX + dy * r.tiltY) / 0.005;
        EXPECT_GT(downhill, 0.4) << r.tiltX << " " << r.tiltY;
        // Across the tilt the water stays where it was.
        EXPECT_NEAR(r.tiltX != 0.0f ? dy : dx, 0.0, 0.05);
    }
}
