// Drying, forces, velocity advection and projection of the second engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/painter/images/instruction_set.h"
#include "simd_sheet.h"

namespace {

using L = FluidEngine_LayerType;
using Loop = FluidEngineSimdMP::CellLoop;

using LoopChoice = CellLoopChoice;

std::vector<LoopChoice> blocked_loops()
{
    std::vector<LoopChoice> out = every_cell_loop();
    out.erase(out.begin());
    return out;
}

// The processing box over canvas pixels x0..x1, y0..y1.
void set_box(SimdSheet& s, int x0, int y0, int x1, int y1)
{
    s->mProcessBBox = BoundingBox<int>(x0 + 16, y0 + 1, x1 + 16, y1 + 1);
}

void set_whole_box(SimdSheet& s)
{
    s->mProcessBBox = s->GetCanvasBBox();
}

void fill(SimdSheet& s, L::Enum type, float value)
{
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x)
            s.F(type, x, y) = value;
}

void mark_all(SimdSheet& s)
{
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x)
            s.Mark(x, y) = 1;
}

// A generator returning 1000, 2000, 3000, ... and counting its calls.
class CountingRandom : public FluidRandom
{
public:
    std::int32_t Next() override
    {
        ++calls;
        return std::int32_t(1000 * calls);
    }
    int calls = 0;
};

// Forces with everything but the term under test switched off.
void quiet_forces(FluidParams& p)
{
    p.massLimit = 100.0f;
    p.diffuseUV = 0.0f;
    p.neighbourRadius = 0;
    p.neighbourFactor = 0.0f;
    p.kickAmplitude = 0.0f;
    p.kickOffset = 0.0f;
    p.paperStruct = 0.0f;
    p.paintStruct = 0.0f;
    p.tiltSpeedX = 0.0f;
    p.tiltSpeedY = 0.0f;
}

// ---------------------------------------------------------------- drying

TEST(FluidSimdMPDry, NearlyDryCellMovesItsPigmentOntoThePaper)
{
    for (bool evaporate : {true, false}) {
        SCOPED_TRACE(evaporate);
        SimdSheet s(8, 8);
        s.params.evaporate = evaporate;
        s.F(L::LayerMass, 3, 3) = 5e-9f;
        s.F(L::LayerDensA, 3, 3) = 3.0f;
        s.F(L::LayerMidA, 3, 3) = 2.0f;
        // Just above the limit the water stays.
        s.F(L::LayerMass, 5, 5) = 2e-8f;
        s.F(L::LayerDensA, 5, 5) = 3.0f;
        set_whole_box(s);
        s->DryDensity();
        EXPECT_EQ(s.F(L::LayerMass, 3, 3), 0.0f);
        EXPECT_EQ(s.F(L::LayerDensA, 3, 3), 0.0f);
        EXPECT_EQ(s.F(L::LayerMidA, 3, 3), 5.0f);
        if (!evaporate) {
            EXPECT_EQ(s.F(L::LayerMass, 5, 5), 2e-8f);
        }
        EXPECT_GT(s.F(L::LayerDensA, 5, 5) + s.F(L::LayerMidA, 5, 5), 2.99f);
    }
}

TEST(FluidSimdMPDry, FlowDecaysAndFollowsTheWater)
{
    struct Case
    {
        float flow, flowDry, mass, expected;
    };
    Case const cases[] = {
        {0.5f, 0.5f, 0.0f, 0.25f},            // decay only
        {0.0015f, 0.5f, 0.0f, 0.0f},          // below 0.001 it drops to 0
        {0.0021f, 0.5f, 0.0f, 0.00105f},      // just above stays
        {0.1f, 1.0f, 0.8f, 0.2f * 0.8f},      // at least 0.2 x Mass
        {0.1f, 1.0f, 10.0f, 1.0f},            // but never above 1
        {0.9f, 1.0f, 0.5f, 0.9f},             // wetter than the water asks
        {0.0015f, 0.5f, 0.001f, 0.2f * 0.001f}, // dropped, then lifted by the water
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flow << " x " << c.flowDry << " mass " << c.mass);
        SimdSheet s(4, 4);
        s.params.evaporate = false;
        s.params.flowDry = c.flowDry;
        s.F(L::LayerFlow, 1, 1) = c.flow;
        s.F(L::LayerMass, 1, 1) = c.mass;
        set_whole_box(s);
        s->DryDensity();
        EXPECT_FLOAT_EQ(s.F(L::LayerFlow, 1, 1), c.expected);
        EXPECT_EQ(s.F(L::LayerMass, 1, 1), c.mass);
    }
}

TEST(FluidSimdMPDry, WithoutEvaporationWaterStaysButLiftsSettledPigment)
{
    SimdSheet s(6, 6);
    s.params.evaporate = false;
    s.F(L::LayerMass, 2, 2) = 2.0f;
    s.F(L::LayerMidA, 2, 2) = 100.0f;
    s.F(L::LayerMidR, 2, 2) = 200.0f;
    s.F(L::LayerMidG, 2, 2) = 50.0f;
    s.F(L::LayerDensR, 2, 2) = 7.0f;
    set_whole_box(s);
    s->DryDensity();
    EXPECT_EQ(s.F(L::LayerMass, 2, 2), 2.0f);
    // No carried pigment: the lifted share is MidA x clamp((Mass x wetWater + 1) x wetme).
    float const lift = float((2.0 * 50.0 + 1.0) * 0.0001);
    EXPECT_FLOAT_EQ(s.F(L::LayerDensA, 2, 2), 100.0f * lift);
    EXPECT_FLOAT_EQ(s.F(L::LayerMidA, 2, 2), 100.0f - 100.0f * lift);
    // With nothing carried, the carried colour becomes the settled one.
    EXPECT_EQ(s.F(L::LayerDensR, 2, 2), 200.0f);
    EXPECT_EQ(s.F(L::LayerDensG, 2, 2), 50.0f);
}

TEST(FluidSimdMPDry, EdgeTermCountsPigmentInTheBlock)
{
    struct Case
    {
        int pigmented; // of the nine cells, in row order
        double edge;
    };
    Case const cases[] = {{9, 0.0}, {0, -1.0}, {4, 4 * 0.11111111f - 1.0f}, {8, 8 * 0.11111111f - 1.0f}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pigmented);
        SimdSheet s(8, 8);
        s.params.wetme = 0.0f;
        for (int i = 0; i < 9; ++i)
            s.F(L::LayerDensA, 2 + i % 3, 2 + i / 3) = i < c.pigmented ? 20.0f : 10.0f;
        s.F(L::LayerMass, 3, 3) = 1.0f;
        s.F(L::LayerPaper, 3, 3) = 0.25f;
        set_box(s, 3, 3, 3, 3);
        s->DryDensity();
        FluidParams const& p = s.params;
        double const paperTerm = (double(p.paperDryFactor) * (0.25 + 128.0) / 255.0 + p.paperDryOffset - 2.0);
        double const expected =
            (p.drymeEdge * c.edge + paperTerm * p.drymeStruct) * double(p.dryme) + double(p.drymeSub) * 1.0;
        EXPECT_NEAR(s.F(L::LayerMass, 3, 3), expected, 1e-6);
    }
}

TEST(FluidSimdMPDry, DryAllRequestDriesEverythingAndIsLowered)
{
    SimdSheet s(8, 8);
    s.params.evaporate = false;
    s.params.dryAllRequest = true;
    s.F(L::LayerMass, 4, 4) = 0.7f;
    s.F(L::LayerDensA, 4, 4) = 30.0f;
    s.F(L::LayerDensR, 4, 4) = 60.0f;
    s.F(L::LayerMidR, 4, 4) = 220.0f;
    set_whole_box(s);
    s->DryDensity();
    // D = 1000 takes all the water, so all carried pigment settles with its colour.
    EXPECT_EQ(s.F(L::LayerMass, 4, 4), 0.0f);
    EXPECT_EQ(s.F(L::LayerDensA, 4, 4), 0.0f);
    EXPECT_EQ(s.F(L::LayerMidA, 4, 4), 30.0f);
    EXPECT_EQ(s.F(L::LayerMidR, 4, 4), 60.0f);
    EXPECT_FALSE(s.params.dryAllRequest);
}

TEST(FluidSimdMPDry, ColoursMixByOpacity)
{
    // Settling mixes the carried colour into the settled one, lifting the
    // settled colour into the carried one, each weighted by table opacity.
    SimdSheet s(8, 8);
    float const* const T = s->GetOpacityTable();
    s.params.evaporate = false;
    s.params.dryAllRequest = true;
    s.F(L::LayerMass, 2, 2) = 0.7f;
    s.F(L::LayerDensA, 2, 2) = 30.0f;
    s.F(L::LayerDensR, 2, 2) = 60.0f;
    s.F(L::LayerMidA, 2, 2) = 100.0f;
    s.F(L::LayerMidR, 2, 2) = 220.0f;
    s.F(L::LayerMass, 5, 5) = 2.0f;
    s.F(L::LayerDensA, 5, 5) = 50.0f;
    s.F(L::LayerDensR, 5, 5) = 10.0f;
    s.F(L::LayerMidA, 5, 5) = 100.0f;
    s.F(L::LayerMidR, 5, 5) = 250.0f;
    set_box(s, 2, 2, 2, 2);
    s->DryDensity();
    {
        float const a = T[100];
        float const b = T[30];
        float const v = (1.0f - b) * a;
        EXPECT_FLOAT_EQ(s.F(L::LayerMidR, 2, 2), (220.0f * v + 60.0f * b) / (b + v));
        EXPECT_EQ(s.F(L::LayerMidA, 2, 2), 130.0f);
    }
    set_box(s, 5, 5, 5, 5);
    s->DryDensity();
    {
        float const j = T[50];
        float const kk = T[100];
        float const lift = float(((2.0 - j) * 50.0 + 1.0) * double(0.0001f));
        float const M = lift * kk;
        ASSERT_GT(M, 1e-4f);
        float const jj = j * (1.0f - M);
        EXPECT_FLOAT_EQ(s.F(L::LayerDensR, 5, 5), (10.0f * jj + 250.0f * M) / (M + jj));
        EXPECT_FLOAT_EQ(s.F(L::LayerDensA, 5, 5), 50.0f + 100.0f * lift);
        EXPECT_EQ(s.F(L::LayerMass, 5, 5), 2.0f);
    }
}

TEST(FluidSimdMPDry, EmptyBoxOnlyLowersTheRequest)
{
    SimdSheet s(8, 8);
    s.params.dryAllRequest = true;
    s.F(L::LayerMass, 4, 4) = 0.7f;
    s.F(L::LayerDensA, 4, 4) = 30.0f;
    s->mProcessBBox = BoundingBox<int>(8, 8, 1, 1);
    std::vector<std::uint32_t> const before = simd_state(*s);
    s->DryDensity();
    EXPECT_FALSE(s.params.dryAllRequest);
    EXPECT_EQ(simd_state(*s), before);
}

TEST(FluidSimdMPDry, PigmentOfEveryCellIsConserved)
{
    SimdSheet s(20, 12);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<double> total;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            s.F(L::LayerMass, x, y) = unit(rng) < 0.2f ? 0.0f : 3.0f * unit(rng);
            s.F(L::LayerDensA, x, y) = 40.0f * unit(rng);
            s.F(L::LayerMidA, x, y) = unit(rng) < 0.1f ? 4000.0f : 200.0f * unit(rng);
            s.F(L::LayerPaper, x, y) = unit(rng);
            total.push_back(double(s.F(L::LayerDensA, x, y)) + s.F(L::LayerMidA, x, y));
        }
    }
    set_whole_box(s);
    s->DryDensity();
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            float const d = s.F(L::LayerDensA, x, y);
            float const m = s.F(L::LayerMidA, x, y);
            EXPECT_GE(d, 0.0f);
            EXPECT_GE(m, 0.0f);
            double const t = total[std::size_t(y * 20 + x)];
            EXPECT_NEAR(double(d) + m, t, 1e-5 * t + 1e-6) << x << "," << y;
        }
    }
}

// ---------------------------------------------------------------- forces

TEST(FluidSimdMPForces, DryPaperStopsTheWater)
{
    for (LoopChoice const& lc : every_cell_loop()) {
        SCOPED_TRACE(lc.Name());
        SimdSheet s(20, 6);
        s->SetCellLoop(lc.loop, lc.set);
        s.params.tiltSpeedX = 0.3f;
        s.params.kickAmplitude = 0.5f;
        fill(s, L::LayerMass, 0.5f);
        fill(s, L::LayerU, 0.25f);
        fill(s, L::LayerV, -0.25f);
        fill(s, L::LayerFlow, 0.0f);
        s.F(L::LayerMass, 6, 2) = 1.5f;
        mark_all(s);
        set_whole_box(s);
        s->AddVectVelocity();
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(s.F(L::LayerU, x, 2), 0.0f) << x;
            EXPECT_EQ(s.F(L::LayerV, x, 2), 0.0f) << x;
        }
    }
}

TEST(FluidSimdMPForces, NeighbourhoodPullsTowardsMoreWater)
{
    struct Case
    {
        int radius;
        float factor;
        int x, y;     // the cell; its right neighbour holds 2, the rest 1
        float centre; // the cell's own water
        float du, dv;
    };
    Case const cases[] = {
        {0, 1.0f, 5, 3, 1.0f, 0.0f, 0.0f},  // radius 0 adds nothing
        {1, 1.0f, 5, 3, 1.0f, 1.0f, 0.0f},
        {2, 0.5f, 5, 3, 1.0f, 0.5f, 0.0f},
        {1, 1.0f, 5, 3, 0.0f, 0.0f, 0.0f},  // no water at the cell, no pull
        // At the corner the neighbours clamp to the canvas: the row above is
        // the cell's own row again, the column to the left its own column.
        {1, 1.0f, 0, 0, 1.0f, 2.0f, -1.0f},
    };
    for (LoopChoice const& lc : every_cell_loop()) {
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << lc.Name() << " radius " << c.radius << " at " << c.x << "," << c.y);
            SimdSheet s(12, 7);
            s->SetCellLoop(lc.loop, lc.set);
            quiet_forces(s.params);
            s.params.neighbourRadius = c.radius;
            s.params.neighbourFactor = c.factor;
            fill(s, L::LayerMass, 1.0f);
            fill(s, L::LayerFlow, 1.0f);
            s.F(L::LayerMass, c.x, c.y) = c.centre;
            s.F(L::LayerMass, c.x + 1, c.y) = 2.0f;
            s.F(L::LayerU, c.x, c.y) = 0.125f;
            s.F(L::LayerV, c.x, c.y) = -0.5f;
            s.Mark(c.x, c.y) = 1;
            set_whole_box(s);
            s->AddVectVelocity();
            EXPECT_FLOAT_EQ(s.F(L::LayerU, c.x, c.y), 0.125f + c.du);
            EXPECT_FLOAT_EQ(s.F(L::LayerV, c.x, c.y), -0.5f + c.dv);
        }
    }
}

TEST(FluidSimdMPForces, KicksDrawTwoNumbersPerChangedCellInRowOrder)
{
    float const amplitude = 0.5f;
    float const offset = 0.125f;
    auto kick = [&](int draw) { return float(1000 * draw) * 0x1p-31f * amplitude - offset; };
    for (LoopChoice const& lc : every_cell_loop()) {
        SCOPED_TRACE(lc.Name());
        SimdSheet s(40, 6);
        CountingRandom random;
        s->SetRandom(&random);
        s->SetCellLoop(lc.loop, lc.set);
        quiet_forces(s.params);
        s.params.kickAmplitude = amplitude;
        s.params.kickOffset = offset;
        s.params.plasterLimit = 1000.0f;
        fill(s, L::LayerFlow, 1.0f);
        fill(s, L::LayerMass, 0.5f);
        fill(s, L::LayerU, 0.25f);
        // Changed cells in row order; the third is plastered and ignores its draws,
        // the fourth holds little water, which scales its kick by 5 x Mass.
        struct Cell
        {
            int x, y;
        };
        Cell const changed[] = {{3, 1}, {20, 1}, {35, 1}, {2, 2}, {39, 4}};
        for (Cell const& c : changed)
            s.Mark(c.x, c.y) = 1;
        s.F(L::LayerMidA, 35, 1) = 600.0f;
        s.F(L::LayerDensA, 35, 1) = 400.0f;
        s.F(L::LayerMass, 2, 2) = 0.1f;
        set_whole_box(s);
        s->AddVectVelocity();
        EXPECT_EQ(random.calls, 2 * 5);
        for (int i = 0; i < 5; ++i) {
            Cell const& c = changed[i];
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
            float ku = kick(2 * i + 1);
            float kv = kick(2 * i + 2);
            if (i == 2)
                ku = kv = 0.0f;
            if (i == 3) {
                ku = ku * 5.0f * 0.1f;
                kv = kv * 5.0f * 0.1f;
            }
            EXPECT_FLOAT_EQ(s.F(L::LayerU, c.x, c.y), 0.25f + ku);
            EXPECT_FLOAT_EQ(s.F(L::LayerV, c.x, c.y), 0.0f + kv);
        }
        // Unchanged cells keep their velocity.
        EXPECT_EQ(s.F(L::LayerU, 4, 1), 0.25f);
        EXPECT_EQ(s.F(L::LayerV, 4, 1), 0.0f);
    }
}

TEST(FluidSimdMPForces, NoAmplitudeDrawsNothing)
{
    for (LoopChoice const& lc : every_cell_loop()) {
        SCOPED_TRACE(lc.Name());
        SimdSheet s(17, 5);
        CountingRandom random;
        s->SetRandom(&random);
        s->SetCellLoop(lc.loop, lc.set);
        s.params.kickAmplitude = 0.0f;
        s.params.kickOffset = 0.5f;
        fill(s, L::LayerMass, 0.5f);
        fill(s, L::LayerFlow, 1.0f);
        mark_all(s);
        set_whole_box(s);
        s->AddVectVelocity();
        EXPECT_EQ(random.calls, 0);
        // Without kicks the offset does not move the water either.
        EXPECT_EQ(s.F(L::LayerU, 3, 2), 0.0f);
    }
}

TEST(FluidSimdMPForces, SmoothingReplacesTheVelocityAboveTheMassLimit)
{
    for (LoopChoice const& lc : every_cell_loop()) {
        SCOPED_TRACE(lc.Name());
        SimdSheet s(10, 6);
        s->SetCellLoop(lc.loop, lc.set);
        quiet_forces(s.params);
        s.params.massLimit = 0.2f;
        fill(s, L::LayerFlow, 1.0f);
        s.F(L::LayerU, 4, 2) = 1.0f;
        s.F(L::LayerU, 5, 2) = 2.0f;
        s.F(L::LayerU, 4, 1) = 4.0f;
        s.F(L::LayerV, 4, 3) = 8.0f;
        s.F(L::LayerMass, 4, 2) = 0.3f;  // smoothed
        s.F(L::LayerMass, 4, 3) = 0.2f;  // at the limit: kept
        s.Mark(4, 2) = 1;
        s.Mark(4, 3) = 1;
        set_whole_box(s);
        s->AddVectVelocity();
        EXPECT_FLOAT_EQ(s.F(L::LayerU, 4, 2), (1.0f + 2.0f + 4.0f) * 0.2f);
        EXPECT_FLOAT_EQ(s.F(L::LayerV, 4, 2), 8.0f * 0.2f);
        EXPECT_EQ(s.F(L::LayerU, 4, 3), 0.0f);
        EXPECT_EQ(s.F(L::LayerV, 4, 3), 8.0f);
    }
}

// ---------------------------------------------------------------- copy and advection

TEST(FluidSimdMPAdvect, UnchangedCellsStopAndStillWaterKeepsItsVelocity)
{
    for (LoopChoice const& lc : every_cell_loop()) {
        SCOPED_TRACE(lc.Name());
        SimdSheet s(19, 5);
        s->SetCellLoop(lc.loop, lc.set);
        fill(s, L::LayerU, 0.0f);
        fill(s, L::LayerV, 0.0f);
        s.F(L::LayerU, 7, 2) = 0.75f; // unmarked: stopped
        s.F(L::LayerV, 7, 2) = 0.5f;
        // A uniform field moves onto itself.
        for (int x = 10; x <= 15; ++x) {
            for (int y = 1; y <= 3; ++y) {
                s.F(L::LayerU, x, y) = 0.25f;
                s.F(L::LayerV, x, y) = 0.5f;
                s.Mark(x, y) = 1;
            }
        }
        // A still cell beside a moving one departs from its own corner.
        s.Mark(3, 3) = 1;
        s.Mark(4, 3) = 1;
        s.F(L::LayerU, 4, 3) = -0.5f;
        s.F(L::LayerV, 3, 4) = 3.0f;
        s.Mark(3, 4) = 1;
        set_whole_box(s);
        s->CopyVelocity();
        EXPECT_EQ(s.F(L::LayerTemp1, 12, 2), 0.25f);
        EXPECT_EQ(s.F(L::LayerTemp2, 12, 2), 0.5f);
        s->AdvectVelocity();
        EXPECT_EQ(s.F(L::LayerU, 7, 2), 0.0f);
        EXPECT_EQ(s.F(L::LayerV, 7, 2), 0.0f);
        EXPECT_FLOAT_EQ(s.F(L::LayerU, 12, 2), 0.25f);
        EXPECT_FLOAT_EQ(s.F(L::LayerV, 12, 2), 0.5f);
        EXPECT_EQ(s.F(L::LayerU, 3, 3), 0.0f);
        EXPECT_EQ(s.F(L::LayerV, 3, 3), 0.0f);
    }
}

TEST(FluidSimdMPAdvect, DepartureInterpolatesOrKeepsTheVelocity)
{
    int const w = 20;
    int const h = 6;
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int x, y;
        float t1, t2;
        bool inRange;
    };
    Case const cases[] = {
        {5, 2, 0.5f, 0.25f, true},
        {5, 2, -0.75f, -0.5f, true},
        {0, 0, 0.0f, 0.0f, true},          // the corner itself
        {0, 2, 0.5f, 0.0f, false},         // left of the canvas
        {0, 2, 1e-3f, 0.0f, false},
        {w - 1, 2, -0.999f, 0.0f, true},   // the last column's cell, its right corner in the border
        {w - 1, 2, -1.0f, 0.0f, false},    // the border column itself
        {5, 0, 0.0f, 0.001f, false},       // above the canvas
        {5, h - 1, 0.0f, -0.999f, true},
        {5, h - 1, 0.0f, -1.0f, false},    // below
        {5, 2, nan, 0.0f, false},
        {5, 2, 0.0f, nan, false},
        {5, 2, inf, 0.0f, false},
        {5, 2, -inf, 0.0f, false},
        {5, 2, 3e9f, 0.0f, false},         // far past any int
        {5, 2, -3e9f, 0.0f, false},
        {5, 2, 0.0f, 3e9f, false},
    };
    for (LoopChoice const& lc : every_cell_loop()) {
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << lc.Name() << " at " << c.x << "," << c.y << " by " << c.t1 << ","
                                            << c.t2);
            SimdSheet s(w, h);
            s->SetCellLoop(lc.loop, lc.set);
            FluidEngineSimdMP& e = *s;
            // Every cell of the planes (borders too) holds its own values.
            float* const t1 = e.Plane(L::LayerTemp1);
            float* const t2 = e.Plane(L::LayerTemp2);
            for (int i = 0; i < e.GetSize(); ++i) {
                t1[i] = float(i % 97) * 0.01f;
                t2[i] = float(i % 89) * -0.02f;
            }
            std::int64_t const cell = s.Cell(c.x, c.y);
            t1[cell] = c.t1;
            t2[cell] = c.t2;
            s.F(L::LayerU, c.x, c.y) = 9.0f;
            s.F(L::LayerV, c.x, c.y) = -9.0f;
            s.Mark(c.x, c.y) = 1;
            set_whole_box(s);
            s->AdvectVelocity();
            float const u = s.F(L::LayerU, c.x, c.y);
            float const v = s.F(L::LayerV, c.x, c.y);
            if (!c.inRange) {
                EXPECT_EQ(u, 9.0f);
                EXPECT_EQ(v, -9.0f);
                continue;
            }
            double const X = c.x + 16 - double(c.t1);
            double const Y = c.y + 1 - double(c.t2);
            int const ix = int(std::floor(X));
            int const iy = int(std::floor(Y));
            double const fx = X - ix;
            double const fy = Y - iy;
            auto at = [&](float const* plane, int cx, int cy) { return double(plane[std::int64_t(cy) * e.GetStride() + cx]); };
            auto lerp = [&](float const* plane) {
                return (1 - fx) * (1 - fy) * at(plane, ix, iy) + fx * (1 - fy) * at(plane, ix + 1, iy) +
                       (1 - fx) * fy * at(plane, ix, iy + 1) + fx * fy * at(plane, ix + 1, iy + 1);
            };
            EXPECT_NEAR(u, lerp(t1), 1e-5);
            EXPECT_NEAR(v, lerp(t2), 1e-5);
        }
    }
}

// ---------------------------------------------------------------- projection

TEST(FluidSimdMPProject, NoCyclesLeavesTheVelocity)
{
    for (LoopChoice const& lc : every_cell_loop()) {
        SCOPED_TRACE(lc.Name());
        SimdSheet s(8, 8);
        s->SetCellLoop(lc.loop, lc.set);
        s.params.projectCycles = 0;
        fill(s, L::LayerFlow, 1.0f);
        s.F(L::LayerU, 3, 3) = 1.0f;
        mark_all(s);
        set_whole_box(s);
        std::vector<std::uint32_t> const before = simd_state(*s);
        s->ProjectVelocity();
        EXPECT_EQ(simd_state(*s), before);
    }
}

TEST(FluidSimdMPProject, OneCycleIsTheClosedForm)
{
    // One spike of U at (3, 3) on a fully marked sheet: the divergence is -1
    // to its left and +1 to its right, the pressure of the two Jacobi
    // iterations +-0.25 there and +-0.0625 one further out.
    struct Case
    {
        int x, y;
        float u, v;
    };
    float const k = 0.5f * 0.7f;
    Case const cases[] = {
        {3, 3, 1.0f - k * (0.25f + 0.25f), 0.0f},
        {4, 3, -k * 0.0625f, 0.0f},
        {2, 3, -k * 0.0625f, 0.0f},
        {3, 2, -k * (0.0625f + 0.0625f), 0.0f},
        {4, 2, 0.0f, -k * 0.25f},
        {2, 4, 0.0f, -k * 0.25f},
        {6, 6, 0.0f, 0.0f},
    };
    for (LoopChoice const& lc : every_cell_loop()) {
        SimdSheet s(8, 8);
        s->SetCellLoop(lc.loop, lc.set);
        s.params.projectCycles = 1;
        s.params.projectForce = 0.7f;
        fill(s, L::LayerFlow, 1.0f);
        s.F(L::LayerU, 3, 3) = 1.0f;
        mark_all(s);
        set_whole_box(s);
        s->ProjectVelocity();
        EXPECT_FLOAT_EQ(s.F(L::LayerTemp2, 2, 3), -1.0f) << lc.Name();
        EXPECT_FLOAT_EQ(s.F(L::LayerTemp1, 4, 3), 0.25f) << lc.Name();
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << lc.Name() << " at " << c.x << "," << c.y);
            EXPECT_NEAR(s.F(L::LayerU, c.x, c.y), c.u, 1e-7);
            EXPECT_NEAR(s.F(L::LayerV, c.x, c.y), c.v, 1e-7);
        }
    }
}

TEST(FluidSimdMPProject, MoreCyclesRelaxInPlaceTwiceAsOften)
{
    // Two changed cells A (3, 3) and B (4, 3) with divergence a = 1 and b = 0.5
    // and zero pressure around them: each sweep sets A from B's value of the
    // previous sweep and B from A's new one.
    for (LoopChoice const& lc : every_cell_loop()) {
        for (int cycles : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << lc.Name() << " cycles " << cycles);
            SimdSheet s(10, 8);
            s->SetCellLoop(lc.loop, lc.set);
            s.params.projectCycles = cycles;
            s.params.projectForce = 0.7f;
            fill(s, L::LayerFlow, 0.5f);
            s.F(L::LayerU, 2, 3) = 1.0f;   // a = U(left of A)
            s.F(L::LayerV, 4, 2) = 0.5f;   // b = V(above B)
            s.Mark(3, 3) = 1;
            s.Mark(4, 3) = 1;
            set_whole_box(s);
            s->ProjectVelocity();
            double a = 0.0;
            double b = 0.0;
            if (cycles == 1) {
                a = (1.0 + 0.25 * 0.5) * 0.25;
                b = (0.5 + 0.25 * 1.0) * 0.25;
            } else {
                for (int i = 0; i < 2 * cycles; ++i) {
                    a = (1.0 + b) * 0.25;
                    b = (0.5 + a) * 0.25;
                }
            }
            EXPECT_NEAR(s.F(L::LayerTemp1, 3, 3), a, 1e-6);
            EXPECT_NEAR(s.F(L::LayerTemp1, 4, 3), b, 1e-6);
            // Corrected by the pressure step across each cell, times its Flow.
            EXPECT_NEAR(s.F(L::LayerU, 3, 3), -0.5 * 0.7 * 0.5 * b, 1e-6);
            EXPECT_NEAR(s.F(L::LayerU, 4, 3), -0.5 * 0.7 * 0.5 * (0.0 - a), 1e-6);
            // Unchanged cells are left alone.
            EXPECT_EQ(s.F(L::LayerU, 2, 3), 1.0f);
        }
    }
}

// ---------------------------------------------------------------- the box Init leaves

TEST(FluidSimdMPVelocityPasses, BoxInitLeavesReachesNoCellPastTheCanvas)
{
    // After Init the processing box runs one column and one row past the
    // canvas; a pass run on it must neither read past the planes nor touch
    // the border.
    for (LoopChoice const& lc : every_cell_loop()) {
        for (int w : {15, 16, 31}) {
            SCOPED_TRACE(testing::Message() << lc.Name() << " w " << w);
            SimdSheet s(w, 3);
            s->SetCellLoop(lc.loop, lc.set);
            s.params.neighbourRadius = 1;
            s.params.neighbourFactor = 0.1f;
            s.params.kickAmplitude = 0.3f;
            s.params.projectCycles = 2;
            fill(s, L::LayerMass, 1.0f);
            fill(s, L::LayerFlow, 1.0f);
            fill(s, L::LayerU, 0.5f);
            mark_all(s);
            FluidEngineSimdMP& e = *s;
            auto const initBox = BoundingBox<int>(16, 1, w + 16, 3 + 1);
            EXPECT_EQ(e.mProcessBBox, initBox);
            float* const u = e.Plane(L::LayerU);
            float* const mass = e.Plane(L::LayerMass);
            std::int64_t const borderCell = std::int64_t(2) * e.GetStride() + w + 16;
            std::int64_t const bottomCell = std::int64_t(4) * e.GetStride() + 20;
            u[borderCell] = 0.75f;
            u[bottomCell] = -0.75f;
            mass[borderCell] = 0.5f;
            e.DryDensity();
            e.AddVectVelocity();
            e.CopyVelocity();
            e.AdvectVelocity();
            e.ProjectVelocity();
            EXPECT_EQ(u[borderCell], 0.75f);
            EXPECT_EQ(u[bottomCell], -0.75f);
            EXPECT_EQ(mass[borderCell], 0.5f);
        }
    }
}

// ---------------------------------------------------------------- blocked vs scalar

// A random wet sheet with random marks; a few cells carry -0, huge values
// or a NaN departure.
void random_sheet(SimdSheet& s, std::mt19937& rng)
{
    FluidEngineSimdMP& e = *s;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> signedUnit(-1.0f, 1.0f);
    for (int t : {L::LayerU, L::LayerV, L::LayerFlow, L::LayerMass, L::LayerDensR, L::LayerDensG, L::LayerDensB,
                  L::LayerDensA, L::LayerMidR, L::LayerMidG, L::LayerMidB, L::LayerMidA, L::LayerTemp1, L::LayerTemp2,
                  L::LayerPaper}) {
        float* const plane = e.Plane(L::Enum(t));
        for (int i = 0; i < e.GetSize(); ++i) {
            float r = unit(rng);
            float v;
            switch (t) {
            case L::LayerU:
            case L::LayerV:
            case L::LayerTemp1:
            case L::LayerTemp2:
                v = signedUnit(rng) * 2.5f;
                break;
            case L::LayerMass:
                v = r < 0.25f ? 0.0f : r < 0.3f ? 1e-9f : 3.0f * unit(rng);
                break;
            case L::LayerDensA:
            case L::LayerMidA:
                v = r < 0.05f ? 3500.0f : 800.0f * unit(rng);
                break;
            case L::LayerFlow:
            case L::LayerPaper:
                v = unit(rng);
                break;
            default:
                v = 255.0f * unit(rng);
            }
            if (r > 0.995f)
                v = -0.0f;
            plane[i] = v;
        }
    }
    float* const t1 = e.Plane(L::LayerTemp1);
    std::uniform_int_distribution<int> anyCell(0, e.GetSize() - 1);
    t1[anyCell(rng)] = std::numeric_limits<float>::quiet_NaN();
    t1[anyCell(rng)] = 1e30f;
    std::int32_t* const marks = e.GetChangeMap();
    for (int i = 0; i < e.GetSize(); ++i)
        marks[i] = unit(rng) < 0.6f ? 1 : 0;
}

void random_params(FluidParams& p, std::mt19937& rng, int trial)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    p.neighbourRadius = trial % 3;
    p.neighbourFactor = 0.05f * unit(rng);
    p.kickAmplitude = trial % 2 ? 0.3f : 0.0f;
    p.kickOffset = 0.15f;
    p.plasterLimit = 1000.0f;
    p.paintStruct = trial % 2 ? 0.0f : 0.01f;
    p.paintStructClamp = 0.2f;
    p.paperStruct = 0.2f;
    p.tiltSpeedX = trial % 3 == 1 ? 0.05f : 0.0f;
    p.tiltSpeedY = trial % 3 == 2 ? -0.05f : 0.0f;
    p.projectCycles = trial % 3; // 0, 1 and sweeps
    p.dryAllRequest = trial % 4 == 3;
    p.evaporate = trial % 5 != 4;
}

TEST(FluidSimdMPVelocityPasses, BlockedLoopGivesTheReferenceBits)
{
    using Pass = void (FluidEngineSimdMP::*)();
    struct Named
    {
        char const* name;
        Pass pass;
    };
    Named const passes[] = {{"DryDensity", &FluidEngineSimdMP::DryDensity},
                            {"AddVectVelocity", &FluidEngineSimdMP::AddVectVelocity},
                            {"CopyVelocity", &FluidEngineSimdMP::CopyVelocity},
                            {"AdvectVelocity", &FluidEngineSimdMP::AdvectVelocity},
                            {"ProjectVelocity", &FluidEngineSimdMP::ProjectVelocity}};
    struct Size
    {
        int w, h;
    };
    Size const sizes[] = {{1, 1}, {1, 4}, {15, 3}, {17, 5}, {33, 7}, {100, 9}};
    for (LoopChoice const& lc : blocked_loops()) {
        int trial = 0;
        for (Size const& size : sizes) {
            for (int box = 0; box < 3; ++box, ++trial) {
                SCOPED_TRACE(testing::Message() << lc.Name() << " " << size.w << "x" << size.h << " box " << box);
                SimdSheet reference(size.w, size.h);
                SimdSheet blocked(size.w, size.h);
                reference->SetCellLoop(Loop::Scalar);
                blocked->SetCellLoop(Loop::Blocked, lc.set);
                std::mt19937 rng{std::uint32_t(100 + trial)};
                random_sheet(reference, rng);
                std::mt19937 paramRng{std::uint32_t(trial)};
                random_params(reference.params, paramRng, trial);
                paramRng.seed(std::uint32_t(trial));
                random_params(blocked.params, paramRng, trial);
                std::vector<std::uint32_t> const start = simd_state(*reference);
                std::memcpy(blocked->GetChangeMap(), reference->GetChangeMap(), std::size_t(reference->GetSize()) * 4);
                for (int t = 0; t <= L::LayerPaper; ++t) {
                    if (float const* from = reference->Plane(L::Enum(t)))
                        std::memcpy(blocked->Plane(L::Enum(t)), from, std::size_t(reference->GetSize()) * 4);
                }
                ASSERT_EQ(simd_state(*blocked), start);

                // The whole canvas, a box starting and ending inside blocks,
                // and the box Init leaves.
                BoundingBox<int> b = reference->GetCanvasBBox();
                if (box == 1)
                    b = BoundingBox<int>(std::min(16 + size.w / 3, 16 + size.w - 1), std::min(2, size.h),
                                         std::max(16 + 2 * size.w / 3, 16), size.h);
                else if (box == 2)
                    b = reference->mProcessBBox;
                for (Named const& pass : passes) {
                    SCOPED_TRACE(pass.name);
                    reference->mProcessBBox = b;
                    blocked->mProcessBBox = b;
                    ((*reference).*pass.pass)();
                    ((*blocked).*pass.pass)();
                    ASSERT_EQ(simd_state(*blocked), simd_state(*reference));
                }
                EXPECT_NE(simd_state(*reference), start);
                // Both drew the same numbers.
                EXPECT_EQ(blocked.random.Next(), reference.random.Next());
            }
        }
    }
}

} // namespace
