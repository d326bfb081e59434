#include <gtest/gtest.h>

#include <cmath>

#include "fluid_phase_support.h"

using L = FluidEngine_LayerType;

namespace {

// Every cell marked, the pulls cleared as the velocity advection leaves them,
// and the velocity array set to (u, v) everywhere.
void still_sheet(PhaseSheet& e, float u = 0.0f, float v = 0.0f)
{
    e.MarkAll();
    e.FillPlane(e->GetRatio(), e->GetSize(), 0.0f);
    for (int k = 0; k < e->GetSize(); ++k) {
        e->GetVelocity()[2 * k] = u;
        e->GetVelocity()[2 * k + 1] = v;
    }
}

int count_of_transports(PlainEngine& e)
{
    auto it = e->GetStatistics().find("#6 AddVectDensity");
    return it == e->GetStatistics().end() ? 0 : it->second.mCount;
}

double total(float const* p, int n)
{
    double s = 0.0;
    for (int k = 0; k < n; ++k)
        s += p[k];
    return s;
}

} // namespace

TEST(FluidTransport, StillWaterComesOutUnchanged)
{
    PhaseSheet e(24, 18);
    still_sheet(e);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> amount(0.0f, 3.0f), pigment(0.0f, 2000.0f), colour(0.0f, 255.0f);
    BoundingBox<int> const inner = e->GetInnerBBox();
    for (int cy = inner.y0; cy <= inner.y1; ++cy)
        for (int cx = inner.x0; cx <= inner.x1; ++cx) {
            e.Mass(cx, cy) = amount(rng);
            e.DensA(cx, cy) = pigment(rng);
            for (int i = 0; i < 3; ++i)
                e.Rgb(cx, cy, i) = colour(rng);
        }
    e.Transport();
    for (int cy = inner.y0; cy <= inner.y1; ++cy)
        for (int cx = inner.x0; cx <= inner.x1; ++cx) {
            ASSERT_EQ(e.Ratio(cx, cy), 1.0f);
            ASSERT_EQ(e.NewMass(cx, cy), e.Mass(cx, cy)) << cx << "," << cy;
            ASSERT_EQ(e.NewDensA(cx, cy), e.DensA(cx, cy)) << cx << "," << cy;
            if (e.DensA(cx, cy) > 0.001f) {
                for (int i = 0; i < 3; ++i)
                    ASSERT_NEAR(e.NewRgb(cx, cy, i), e.Rgb(cx, cy, i), 1e-4) << cx << "," << cy;
            }
        }
}

TEST(FluidTransport, TwoCellsMovingHalfACell)
{
    // A (left) and B (right) move by (0.5, 0); everything else stands.
    PhaseSheet e(20, 12);
    still_sheet(e);
    int const y = 8, l = 9, a = 10, b = 11, c = 12;
    e.U(a, y) = 0.5f;
    e.U(b, y) = 0.5f;
    float const mL = 0.25f, mA = 1.0f, mB = 2.0f, mC = 0.5f;
    e.Mass(l, y) = mL, e.Mass(a, y) = mA, e.Mass(b, y) = mB, e.Mass(c, y) = mC;
    e.DensA(l, y) = 40.0f, e.DensA(a, y) = 100.0f, e.DensA(b, y) = 300.0f;
    float const rgbA[3] = {200, 100, 0}, rgbB[3] = {0, 50, 250}, rgbL[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        e.Rgb(a, y, i) = rgbA[i];
        e.Rgb(b, y, i) = rgbB[i];
        e.Rgb(l, y, i) = rgbL[i];
    }
    e.Transport();

    // Pulls: L by itself and half by A, A half by itself and half by B, B only half by itself.
    EXPECT_EQ(e.Ratio(l, y), 1.5f);
    EXPECT_EQ(e.Ratio(a, y), 1.0f);
    EXPECT_EQ(e.Ratio(b, y), 0.5f);
    EXPECT_EQ(e.Ratio(c, y), 1.0f);

    EXPECT_FLOAT_EQ(e.NewMass(l, y), mL / 1.5f);
    EXPECT_FLOAT_EQ(e.NewMass(a, y), 0.5f * mL / 1.5f + 0.5f * mA);
    EXPECT_FLOAT_EQ(e.NewMass(b, y), 0.5f * mB + 0.5f * mA + 0.5f * mB);
    EXPECT_EQ(e.NewMass(c, y), mC);
    EXPECT_FLOAT_EQ(e.NewMass(l, y) + e.NewMass(a, y) + e.NewMass(b, y), mL + mA + mB);

    // B keeps half of its pigment; its colour is that of what comes in.
    float const pA = 0.5f * 100.0f, pB = 0.5f * 300.0f;
    EXPECT_FLOAT_EQ(e.NewDensA(b, y), 0.5f * 300.0f + pA + pB);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(e.NewRgb(b, y, i), (rgbA[i] * pA + rgbB[i] * pB) / (pA + pB), 1e-3) << i;
    float const pL = 0.5f * 40.0f / 1.5f, pA2 = 0.5f * 100.0f;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(e.NewRgb(a, y, i), (rgbL[i] * pL + rgbA[i] * pA2) / (pL + pA2), 1e-3) << i;
}

TEST(FluidTransport, SourcePulledTwiceIsSharedOutAndKeepsNothing)
{
    // T, one cell right of S, pulls all of S; S pulls itself.
    PhaseSheet e(20, 12);
    still_sheet(e);
    int const y = 6, s = 8, t = 9;
    e.U(t, y) = 1.0f;
    e.Mass(s, y) = 3.0f, e.Mass(t, y) = 1.0f;
    e.DensA(s, y) = 60.0f;
    e.Transport();
    EXPECT_EQ(e.Ratio(s, y), 2.0f);
    EXPECT_EQ(e.Ratio(t, y), 0.0f);
    EXPECT_EQ(e.NewMass(s, y), 1.5f);
    EXPECT_EQ(e.NewMass(t, y), 1.0f + 1.5f);
    EXPECT_EQ(e.NewDensA(s, y), 30.0f);
    EXPECT_EQ(e.NewDensA(t, y), 30.0f);
}

TEST(FluidTransport, TooLittleIncomingPigmentKeepsTheOldColour)
{
    PhaseSheet e(16, 12);
    still_sheet(e);
    struct Row { int x; float densA; bool written; };
    Row const rows[] = {{5, 0.0005f, false}, {7, 0.001f, false}, {9, 0.0011f, true}, {11, 0.0f, false}};
    for (Row const& r : rows) {
        e.DensA(r.x, 6) = r.densA;
        e.Rgb(r.x, 6, 0) = 100.0f;
        e.NewRgb(r.x, 6, 0) = 7.0f;
    }
    e.Transport();
    for (Row const& r : rows)
        EXPECT_NEAR(e.NewRgb(r.x, 6, 0), r.written ? 100.0f : 7.0f, 1e-3) << r.x;
}

TEST(FluidTransport, BoundaryRowsAndColumns)
{
    PhaseSheet e(14, 10);
    still_sheet(e, -0.3f, 0.4f);
    int const n = e->GetSize();
    e.FillPlane(e->GetMassBuffer().Current(), n, 1.0f);
    e.FillPlane(e->GetDensABuffer().Current(), n, 50.0f);
    e.FillPlane(e->GetMassBuffer().Other(), n, 9.0f);
    e.FillPlane(e->GetDensABuffer().Other(), n, 9.0f);
    std::fill(e.FlowPlane(), e.FlowPlane() + n, 200);
    e.Transport();
    int const s = e->GetStride(), r = e->GetRows();
    for (int cy = 0; cy < r; ++cy)
        for (int cx = 0; cx < s; ++cx) {
            bool const edge = cx <= 1 || cx >= s - 2 || cy <= 1 || cy >= r - 2;
            if (!edge)
                continue;
            ASSERT_EQ(e.NewMass(cx, cy), 0.0f) << cx << "," << cy;
            ASSERT_EQ(e.NewDensA(cx, cy), 0.0f) << cx << "," << cy;
            ASSERT_EQ(e.FlowPlane()[e.Index(cx, cy)], 1) << cx << "," << cy;
        }
    EXPECT_NE(e.NewMass(2, 2), 9.0f);
    EXPECT_EQ(e.FlowPlane()[e.Index(2, 2)], 200);
}

TEST(FluidTransport, ConservesWaterAndPigmentOnRandomFields)
{
    // Material at least 3 cells from the plane's edge, every cell marked;
    // velocities within the usual limit, and far beyond it.
    struct Row { unsigned seed; float speed; };
    Row const rows[] = {{1, 0.9f}, {2, 0.9f}, {3, 3.0f}, {4, 40.0f}};
    for (Row const& row : rows) {
        PhaseSheet e(61, 47);
        still_sheet(e);
        std::mt19937 rng(row.seed);
        std::uniform_real_distribution<float> velocity(-row.speed, row.speed), amount(0.0f, 3.0f),
            pigment(0.0f, 2500.0f);
        std::uniform_int_distribution<int> coin(0, 3);
        int const sw = e->GetStride(), sh = e->GetRows();
        for (int cy = 0; cy < sh; ++cy)
            for (int cx = 0; cx < sw; ++cx) {
                // The two outermost rows and columns stand still, so that the
                // boundary, which takes off what reaches them, takes nothing.
                bool const edge = cx <= 1 || cx >= sw - 2 || cy <= 1 || cy >= sh - 2;
                e.U(cx, cy) = edge ? 0.0f : velocity(rng);
                e.V(cx, cy) = edge ? 0.0f : velocity(rng);
            }
        for (int cy = 3; cy < e->GetRows() - 3; ++cy)
            for (int cx = 3; cx < e->GetStride() - 3; ++cx) {
                e.Mass(cx, cy) = coin(rng) ? amount(rng) : 0.0f;
                e.DensA(cx, cy) = coin(rng) ? pigment(rng) : 0.0f;
            }
        int const n = e->GetSize();
        double const mass = total(e->GetMassBuffer().Current(), n);
        double const densA = total(e->GetDensABuffer().Current(), n);
        e.Transport();
        double const newMass = total(e->GetMassBuffer().Other(), n);
        double const newDensA = total(e->GetDensABuffer().Other(), n);
        EXPECT_NEAR(newMass, mass, 1e-6 * mass) << row.seed;
        EXPECT_NEAR(newDensA, densA, 1e-6 * densA) << row.seed;
        for (int k = 0; k < n; ++k) {
            ASSERT_GE(e->GetMassBuffer().Other()[k], 0.0f) << k;
            ASSERT_GE(e->GetDensABuffer().Other()[k], 0.0f) << k;
        }
    }
}

TEST(FluidTransport, PullSumsAreBitIdenticalForAnyThreadCount)
{
    // Pulls across the blocks of rows that run side by side, near and far.
    auto run = [](int threads, float speed) {
        std::vector<float> ratio;
        with_threads(threads, [&] {
            PhaseSheet e(70, 150);
            still_sheet(e);
            std::mt19937 rng(9);
            std::uniform_real_distribution<float> velocity(-speed, speed);
            for (int k = 0; k < e->GetSize(); ++k) {
                e->GetVelocity()[2 * k] = velocity(rng);
                e->GetVelocity()[2 * k + 1] = velocity(rng);
                e->GetMassBuffer().Current()[k] = 1.0f;
            }
            e.Transport();
            ratio.assign(e->GetRatio(), e->GetRatio() + e->GetSize());
        });
        return ratio;
    };
    for (float speed : {0.9f, 6.0f}) {
        std::vector<float> const reference = run(1, speed);
        for (int threads : {2, 3, 8})
            EXPECT_TRUE(run(threads, speed) == reference) << threads << " threads, speed " << speed;
    }
}

TEST(FluidTransport, NoReadOutsideThePlanesAtTheLargestVelocityLimitAndAHardTilt)
{
    // Water up to the sheet's edges, deep enough for the tilt to add more
    // than a cell per step, and velocities far beyond any limit: every point
    // traced back stays in the plane (the sanitizer build checks each read).
    for (float tilt : {0.005f, -0.005f}) {
        PlainEngine e(37, 29);
        e.params.maxLimitUV = 4.0f;
        e.params.tiltSpeedX = tilt;
        e.params.tiltSpeedY = -tilt;
        auto image = make_image(37, 29);
        std::mt19937 rng(13);
        std::uniform_real_distribution<float> velocity(-50.0f, 50.0f), mass(0.0f, 400.0f), pigment(0.0f, 3000.0f);
        for (int k = 0; k < e->GetSize(); ++k) {
            e.View(L::LayerU).At<float>(k) = velocity(rng);
            e.View(L::LayerV).At<float>(k) = velocity(rng);
            e->GetDiffusedVelocity()[2 * k] = velocity(rng);
            e->GetDiffusedVelocity()[2 * k + 1] = velocity(rng);
        }
        for (int cy = 4; cy < e->GetRows() - 4; ++cy)
            for (int cx = 4; cx < e->GetStride() - 4; ++cx) {
                e.F(L::LayerMass, cx, cy) = mass(rng);
                e.F(L::LayerDensA, cx, cy) = pigment(rng);
            }
        double const before = total(e->GetMassBuffer().Current(), e->GetSize());
        with_threads(2, [&] {
            for (int counter = 1; counter <= 24; ++counter) {
                e->Step(counter, image.get(), 2);
                if (counter == 1) {
                    // The first transport followed the wild velocities.
                    EXPECT_GT(e->GetPeakVelocity(), 1.0f);
                }
            }
        });
        FluidPlaneView const m = e.View(L::LayerMass);
        FluidPlaneView const a = e.View(L::LayerDensA);
        for (int k = 0; k < e->GetSize(); ++k) {
            ASSERT_TRUE(std::isfinite(m.At<float>(k)) && m.At<float>(k) >= 0.0f) << k;
            ASSERT_TRUE(std::isfinite(a.At<float>(k)) && a.At<float>(k) >= 0.0f) << k;
        }
        EXPECT_LE(total(e->GetMassBuffer().Current(), e->GetSize()), before);
    }
}

namespace {

double region_total(PlainEngine& e, L::Enum type, BoundingBox<int> const& b)
{
    double sum = 0.0;
    for (int cy = b.y0; cy <= b.y1; ++cy)
        for (int cx = b.x0; cx <= b.x1; ++cx)
            sum += e.F(type, cx, cy);
    return sum;
}

// Water and pigment over a block of cells, the region marked and grown as a
// brush would leave it.
void paint(PlainEngine& e, BoundingBox<int> const& b, float mass, float densA)
{
    for (int cy = b.y0; cy <= b.y1; ++cy)
        for (int cx = b.x0; cx <= b.x1; ++cx) {
            e.F(L::LayerMass, cx, cy) = mass;
            e.F(L::LayerDensA, cx, cy) = densA;
            e.Mark(cx, cy) = 1;
        }
    e->mProcessBBox.Add(BoundingBox<int>(b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2));
}

} // namespace

TEST(FluidTransport, DriedWaterDoesNotComeBackAfterTheNextStroke)
{
    // Dried with the simulation paused, the sheet keeps the old water in the
    // other side of the pairs; a stroke elsewhere must not flip it back.
    PlainEngine e(80, 60);
    auto image = make_image(80, 60);
    e->Update(image.get(), 0, L::LayerNone);
    BoundingBox<int> const first(10, 10, 24, 24), around(5, 5, 30, 30);
    paint(e, first, 1.0f, 500.0f);
    for (int i = 0; i < 6; ++i)
        e->Update(image.get(), 2, L::LayerNone);
    ASSERT_GT(region_total(e, L::LayerMass, around), 100.0);

    set_paused(e.params, true);
    e.params.dryAllRequest = true;
    e->UpdateAll();
    e->Update(image.get(), 2, L::LayerNone);
    set_paused(e.params, false);
    double const settled = region_total(e, L::LayerMidA, around);
    ASSERT_EQ(region_total(e, L::LayerMass, around), 0.0);

    paint(e, BoundingBox<int>(60, 50, 69, 54), 1.0f, 0.0f);
    for (int i = 0; i < 5; ++i) {
        e->Update(image.get(), 2, L::LayerNone);
        EXPECT_EQ(region_total(e, L::LayerMass, around), 0.0) << i;
        EXPECT_EQ(region_total(e, L::LayerDensA, around), 0.0) << i;
        EXPECT_EQ(region_total(e, L::LayerMidA, around), settled) << i;
    }
    EXPECT_EQ(count_of_transports(e), 6 + 5);
}

TEST(FluidTransport, CopiedStateKeepsItsWaterAndBringsBackNoOldWater)
{
    PlainEngine a(60, 50);
    PlainEngine b(60, 50);
    auto image = make_image(60, 50);
    b->Update(image.get(), 0, L::LayerNone);
    BoundingBox<int> const old(10, 10, 20, 20), aroundOld(5, 5, 25, 25);
    paint(b, old, 1.0f, 300.0f);
    for (int i = 0; i < 4; ++i)
        b->Update(image.get(), 2, L::LayerNone);
    ASSERT_GT(region_total(b, L::LayerMass, aroundOld), 10.0);

    // The copied sheet is wet far from there, where no step will work.
    BoundingBox<int> const far(40, 35, 50, 45);
    paint(a, far, 0.5f, 100.0f);
    ASSERT_TRUE(b->CopyStateFrom(*a));
    double const farWater = region_total(b, L::LayerMass, far);
    double const farPigment = region_total(b, L::LayerDensA, far);
    ASSERT_GT(farWater, 10.0);

    // A stroke beside the old water.
    paint(b, BoundingBox<int>(24, 12, 30, 18), 0.5f, 0.0f);
    for (int i = 0; i < 4; ++i) {
        b->Update(image.get(), 2, L::LayerNone);
        ASSERT_FALSE(b->mProcessBBox.Contains(far.x0, far.y0)) << i;
        EXPECT_EQ(region_total(b, L::LayerMass, old), 0.0) << i;
        EXPECT_EQ(region_total(b, L::LayerDensA, old), 0.0) << i;
        EXPECT_EQ(region_total(b, L::LayerMass, far), farWater) << i;
        EXPECT_EQ(region_total(b, L::LayerDensA, far), farPigment) << i;
    }
}

TEST(FluidTransport, CellsLeftUnmarkedKeepTheirWater)
{
    // Water alone in the first canvas row is not found by the region search;
    // with the sheet moving elsewhere in the region it does not move, and
    // only drying takes from it, step after step.
    PlainEngine e(40, 30);
    auto image = make_image(40, 30);
    e->Update(image.get(), 0, L::LayerNone);
    e.F(L::LayerMass, 20, 4) = 0.75f;
    e.F(L::LayerDensA, 20, 4) = 40.0f;
    // Five rows below: the region reaches the row, the water does not.
    paint(e, BoundingBox<int>(15, 9, 25, 13), 1.0f, 0.0f);
    float mass = 0.75f, pigment = 40.0f + e.F(L::LayerMidA, 20, 4);
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            ASSERT_LE(e->mProcessBBox.y0, 4);
        }
        e->Update(image.get(), 2, L::LayerNone);
        ASSERT_EQ(e.Mark(20, 4), 0);
        float const m = e.F(L::LayerMass, 20, 4);
        EXPECT_TRUE(m > 0.7f && m <= mass) << i << ": " << m;
        EXPECT_NEAR(e.F(L::LayerDensA, 20, 4) + e.F(L::LayerMidA, 20, 4), pigment, 1e-3) << i;
        mass = m;
    }
    EXPECT_LT(mass, 0.75f);
}

TEST(FluidTransport, StepTimesTheThreeParts)
{
    PlainEngine e(40, 30);
    auto image = make_image(40, 30);
    e.F(L::LayerMass, 20, 15) = 0.5f;
    for (int counter = 1; counter <= 3; ++counter)
        e->Step(counter, image.get(), 2);
    for (char const* label : {"#6 AddVectDensity", "#6 AddVectDensity#1 ratio-sum", "#6 AddVectDensity#2 ratio-distrib",
                              "#6 AddVectDensity#3 boundaries"}) {
        auto it = e->GetStatistics().find(label);
        ASSERT_NE(it, e->GetStatistics().end()) << label;
        EXPECT_EQ(it->second.mCount, 3) << label;
    }
}
