#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tool_rig.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

using L = FluidEngine_LayerType;
using T = BrushAquarelleSmudgeEngine;

// A dab from canvas pixel (px, py) to (x, y).
void smudge(SmudgeRig& rig, int x, int y, int px, int py, float opacity, float size)
{
    rig.engine->Draw(x + rig.L(), y + rig.T(), px + rig.L(), py + rig.T(), false, opacity, size, 0.9f, 1.0f);
}

void set_colour(SmudgeRig& rig, L::Enum red, int x, int y, float r, float g, float b)
{
    rig.At(red, x, y) = r;
    rig.At(L::Enum(red + 1), x, y) = g;
    rig.At(L::Enum(red + 2), x, y) = b;
}

void expect_colour(SmudgeRig& rig, L::Enum red, int x, int y, float r, float g, float b)
{
    EXPECT_NEAR(rig.At(red, x, y), r, 1e-6f);
    EXPECT_NEAR(rig.At(L::Enum(red + 1), x, y), g, 1e-6f);
    EXPECT_NEAR(rig.At(L::Enum(red + 2), x, y), b, 1e-6f);
}

} // namespace

// The first dab picks up and lays down on the same cells: an amount of at
// least 1 stays (c (1 - w) + c w), and so does its colour; less than 1 is
// not visible and takes the carried paint outright, weighed.
TEST(SmudgeEnginePlain, TheFirstDabLaysThePaintBackWhereItWas)
{
    struct Row
    {
        float amount, after;
    };
    for (Row r : {Row{50.0f, 50.0f}, Row{1.0f, 1.0f}, Row{4000.0f, 4000.0f}, Row{0.5f, 0.4975f}}) {
        SCOPED_TRACE(r.amount);
        SmudgeRig rig(Family::Plain, 64, 48);
        rig.FillSheet(1, 0, 0, 0.5f);
        rig.SetWeights(1, true);
        rig.DensA(30, 20) = r.amount;
        set_colour(rig, L::LayerDensR, 30, 20, 0.2f, 0.4f, 0.6f);
        smudge(rig, 30, 20, 30, 20, 0.9f, 5);
        EXPECT_NEAR(rig.DensA(30, 20), r.after, r.after * 1e-6f);
        expect_colour(rig, L::LayerDensR, 30, 20, 0.2f, 0.4f, 0.6f);
        EXPECT_FLOAT_EQ(rig.Mass(30, 20), 1.0f);
        EXPECT_EQ(rig.Mark(30, 20), 1);
        EXPECT_EQ(rig.Mark(35, 25), 1); // the whole square
    }
}

TEST(SmudgeEnginePlain, NothingToPickUpWritesOnlyTheDabBoxAndTheExtent)
{
    SmudgeRig rig(Family::Plain, 64, 48);
    rig.FillSheet(0, 0, 0, 0.5f);
    rig.SetWeights(1, true);
    rig.Fill(L::LayerFlow, 40);
    // Paint around the deposit, none around the pick-up.
    rig.DensA(40, 20) = 100;
    rig.MidA(41, 20) = 100;
    rig.Mass(40, 21) = 2;
    std::vector<std::uint32_t> const before = plane_bits(rig, false);
    rig.fluid->mDabBBox = BoundingBox<int>(1000, 1000, -1, -1);
    smudge(rig, 40, 20, 10, 20, 0.9f, 4);
    EXPECT_EQ(plane_bits(rig, false), before);
    EXPECT_EQ(rig.fluid->mDabBBox, BoundingBox<int>(36 + rig.L(), 16 + rig.T(), 44 + rig.L(), 24 + rig.T()));
    int const* ext = rig.fluid->mDabExtents;
    EXPECT_EQ((std::vector<int>{ext[0], ext[1], ext[2], ext[3]}), (std::vector<int>{-4, 4, -4, 4}));
}

// Weight 1 gives w = 0.995. A carried Mid amount below 500 weighs a
// thousandth of itself unless SMEAR_ONLY_WET is on; from 500 on the whole
// weight. The amount mixes with v, the flow too (rounded to nearest).
TEST(SmudgeEnginePlain, MidWeightFollowsTheCarriedAmountAndSmearOnlyWet)
{
    struct Row
    {
        float carried;
        bool smearAll;
        float midAfter;
        int flowAfter;
    };
    Row const rows[] = {
        {100, false, 190.05f, 20},  // v = 0.0995: 100 v + 200 (1 - v); trunc(200 v + 0.5)
        {100, true, 100.5f, 199},   // v = 0.995
        {500, false, 498.5f, 199},  // v = w either way
        {500, true, 498.5f, 199},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::to_string(r.carried) + (r.smearAll ? " smudge all" : ""));
        SmudgeRig rig(Family::Plain, 64, 48);
        rig.FillSheet(0, 0, 0, 0.5f);
        rig.SetWeights(1, true);
        rig.tool->mParameters.GetBool(BrushAquarelleSmudgeParameterIds::SMEAR_ONLY_WET)->mValue = r.smearAll;
        rig.MidA(20, 20) = r.carried;
        rig.PlainFlow(20, 20) = 200;
        set_colour(rig, L::LayerMidR, 20, 20, 1, 1, 1);
        rig.MidA(30, 20) = 200;
        rig.PlainFlow(30, 20) = 0;
        smudge(rig, 30, 20, 20, 20, 0.9f, 3);
        EXPECT_NEAR(rig.MidA(30, 20), r.midAfter, 1e-3f);
        EXPECT_EQ(rig.PlainFlow(30, 20), r.flowAfter);
        // Colour uses w, not v: Q = 0.995 sat(carried), U = (1 - Q) sat(200).
        EXPECT_GT(rig.At(L::LayerMidR, 30, 20), 0.0f);
    }
}

// sat(a) is 1 from 3000 on; an own amount below 1 has no strength and takes
// the carried colour outright.
TEST(SmudgeEnginePlain, ColourRuleStrengths)
{
    struct Row
    {
        char const* name;
        float carried, own, red, amount;
    };
    Row const rows[] = {
        {"both full strength", 5000, 5000, 0.995f, 5000},    // Q = 0.995, U = 0.005
        {"own below one", 5000, 0.5f, 1.0f, 4975},           // carried x w, colour outright
        {"carried below one", 0.5f, 5000, 0.0f, 25.4975f},  // Q = 0: colour stays, amount dragged
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        SmudgeRig rig(Family::Plain, 64, 48);
        rig.FillSheet(0, 0, 0, 0.5f);
        rig.SetWeights(1, true);
        rig.DensA(20, 20) = r.carried;
        set_colour(rig, L::LayerDensR, 20, 20, 1, 1, 1);
        rig.DensA(30, 20) = r.own;
        set_colour(rig, L::LayerDensR, 30, 20, 0, 0, 0);
        smudge(rig, 30, 20, 20, 20, 0.9f, 2);
        EXPECT_NEAR(rig.At(L::LayerDensR, 30, 20), r.red, 1e-6f);
        EXPECT_NEAR(rig.DensA(30, 20), r.amount, 1e-2f);
    }
}

// Near the canvas edge the plain pick-up is clipped while the deposit is
// not: where nothing was picked up the carried water and flow are 0. The
// second family leaves those cells alone.
TEST(SmudgeEngine, OffsetsNotPickedUpAtTheEdge)
{
    for (Family f : {Family::Plain, Family::Second}) {
        SCOPED_TRACE(family_name(f));
        SmudgeRig rig(f, 64, 48);
        rig.FillSheet(2, 0, 0, 0.5f);
        rig.SetWeights(1, f == Family::Plain);
        rig.Fill(L::LayerFlow, f == Family::Plain ? 100 : 1);
        // Picked up at the left edge: offsets -5 .. -1 lie outside.
        smudge(rig, 20, 20, 0, 20, 1.0f, 5);
        if (f == Family::Plain) {
            EXPECT_FLOAT_EQ(rig.Mass(17, 20), 2 * (1 - 0.995f));
            EXPECT_FLOAT_EQ(rig.Mass(22, 20), 2);
            EXPECT_EQ(rig.Mark(17, 20), 1);
        } else {
            EXPECT_FLOAT_EQ(rig.Mass(17, 20), 2);
            EXPECT_EQ(rig.Mark(17, 20), 0);
            EXPECT_EQ(rig.Mark(22, 20), 1);
        }
    }
}

// The second family mixes the flow as a wetness and never above soaked.
TEST(SmudgeEngineSecond, FlowIsMixedAndCappedAtSoaked)
{
    struct Row
    {
        float carried, own, after;
    };
    for (Row r : {Row{0.8f, 0.4f, 0.95f * 0.8f + 0.05f * 0.4f}, Row{200, 200, 1}, Row{0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(r.carried) + " onto " + std::to_string(r.own));
        SmudgeRig rig(Family::Second, 64, 48);
        rig.FillSheet(1, 0, 0, 0);
        rig.SetWeights(1, false);
        rig.Wetness(20, 20) = r.carried;
        rig.Wetness(30, 20) = r.own;
        smudge(rig, 30, 20, 20, 20, 1.0f, 3);
        EXPECT_NEAR(rig.Wetness(30, 20), r.after, 1e-6f);
    }
}

// OPACITY 0 moves no amount, yet marks the picked cells of the circle,
// colours cells without visible pigment, and raises the water to 0.001.
TEST(SmudgeEngineSecond, OpacityZeroStillMarksColoursAndFloorsTheWater)
{
    SmudgeRig rig(Family::Second, 64, 48);
    rig.FillSheet(0, 0, 0, 0);
    rig.SetWeights(1, false);
    rig.Fill(L::LayerFlow, 0.3f);
    for (int x = 15; x <= 25; ++x) {
        rig.DensA(x, 20) = 100;
        set_colour(rig, L::LayerDensR, x, 20, 1, 0.5f, 0.25f);
    }
    rig.DensA(36, 20) = 50;
    set_colour(rig, L::LayerDensR, 36, 20, 0.1f, 0.2f, 0.3f);
    smudge(rig, 30, 20, 20, 20, 0.0f, 5);
    EXPECT_EQ(rig.Mark(30, 20), 1);
    EXPECT_EQ(rig.Mark(35, 20), 0); // on the circle
    EXPECT_FLOAT_EQ(rig.DensA(30, 20), 0);
    expect_colour(rig, L::LayerDensR, 30, 20, 1, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(rig.Mass(30, 20), 0.001f);
    EXPECT_FLOAT_EQ(rig.Wetness(30, 20), 0.3f);
    // Visible paint of its own keeps its colour (up to rounding) and amount.
    smudge(rig, 36, 20, 20, 20, 0.0f, 5);
    EXPECT_FLOAT_EQ(rig.DensA(36, 20), 50);
    EXPECT_FLOAT_EQ(rig.At(L::LayerDensR, 36, 20), 0.1f);
    EXPECT_FLOAT_EQ(rig.At(L::LayerDensB, 36, 20), 0.3f);
}

// The Dens pass weighs by OPACITY, the Mid pass by OPACITY x blendMidRatio,
// both times 0.95; amounts never go below 0.
TEST(SmudgeEngineSecond, PassFactors)
{
    SmudgeRig rig(Family::Second, 64, 48);
    rig.FillSheet(1, 0, 0, 0);
    rig.SetWeights(0.5f, false);
    rig.DensA(20, 20) = 100;
    rig.MidA(20, 20) = 100;
    smudge(rig, 30, 20, 20, 20, 0.8f, 3);
    float const dens = float(0.5 * 0.8 * 0.95);
    float const mid = float(double(0.5f * (0.8f * 0.4f)) * 0.95);
    EXPECT_NEAR(rig.DensA(30, 20), 100 * dens, 1e-4f);
    EXPECT_NEAR(rig.MidA(30, 20), 100 * mid, 1e-4f);
    // A negative carried amount counts as none.
    SmudgeRig neg(Family::Second, 64, 48);
    neg.FillSheet(1, 0, 0, 0);
    neg.SetWeights(1, false);
    neg.DensA(20, 20) = -50;
    neg.DensA(30, 20) = 1;
    smudge(neg, 30, 20, 20, 20, 1.0f, 3);
    EXPECT_GE(neg.DensA(30, 20), 0.0f);
    EXPECT_FLOAT_EQ(neg.engine->MapLayer(T::DENS_A)[footprint_index(0, 0)], 0);
}

// A new SIZE empties the weight maps and the carried maps at the next
// brush step (the plain engine keeps its spare map 15); other parameters
// clear nothing and the footprint is not rebuilt.
TEST(BrushAquarelleSmudge, SizeChangeClearsTheMaps)
{
    for (Family f : {Family::Plain, Family::Second}) {
        SCOPED_TRACE(family_name(f));
        SmudgeRig rig(f, 32, 32);
        for (int t = 0; t < T::LAYER_COUNT; ++t)
            if (float* map = rig.engine->MapLayer(T::LayerType(t)))
                std::fill(map, map + kFootprintSize, 7.0f);
        rig.SetWeights(0.5f, f == Family::Plain);
        float* weights = f == Family::Plain ? rig.prerend->MapBrushOne() : rig.prerend->MapPrerend();

        rig.tool->mParameters.GetFloat(BrushAquarelleSmudgeParameterIds::OPACITY)->SetOutputValue(0.3f);
        rig.tool->mParameters.GetFloat(BrushAquarelleSmudgeParameterIds::HARDNESS)->SetOutputValue(1);
        rig.tool->UpdateParams();
        EXPECT_FLOAT_EQ(rig.tool->mOpacity, 0.3f);
        EXPECT_FLOAT_EQ(weights[123], 0.5f);
        EXPECT_FLOAT_EQ(rig.engine->MapLayer(T::DENS_A)[123], 7);

        rig.tool->mParameters.GetFloat(BrushAquarelleSmudgeParameterIds::SIZE)->SetOutputValue(12);
        rig.tool->UpdateParams();
        EXPECT_FLOAT_EQ(rig.tool->mSize, 12);
        EXPECT_FLOAT_EQ(weights[123], 0);
        for (int t = 0; t < T::LAYER_COUNT; ++t) {
            float* map = rig.engine->MapLayer(T::LayerType(t));
            bool const held = f == Family::Plain ? (t <= T::FLOW || t == T::PLAIN_SPARE) : t < T::PLAIN_SPARE;
            ASSERT_EQ(map != nullptr, held) << t;
            if (map) {
                EXPECT_FLOAT_EQ(map[kFootprintSize - 1], t == T::PLAIN_SPARE ? 7.0f : 0.0f) << t;
            }
        }
    }
}

TEST(BrushAquarelleSmudge, ParameterTable)
{
    SmudgeRig rig(Family::Plain, 32, 32);
    BrushAquarelleSmudge& b = *rig.tool;
    EXPECT_EQ(b.mToolId, ToolId::AQUARELLE_SMUDGE);
    EXPECT_EQ(b.mParameters.Count(), 9u);
    struct Row
    {
        int id;
        char const* name;
        float value, lo, hi;
    };
    for (Row const& r : {Row{0, "SIZE", 30.5f, 2, 100}, Row{1, "OPACITY", 0.9f, 0, 1}, Row{2, "HARDNESS", 3, 0, 5},
                         Row{3, "PRESSURE", 0.67f, 0.15f, 1.2f}, Row{4, "STEP", 1, 1, 100},
                         Row{5, "MID_RATIO", 0.9f, 0, 1}, Row{6, "BLEND_VOLUME", 1, 0, 1}}) {
        ParameterFloat* p = b.mParameters.GetFloat(BrushAquarelleSmudgeParameterIds::Enum(r.id));
        EXPECT_EQ(p->mName, std::string("BrushAquarelleSmudgeParameterIds::") + r.name);
        EXPECT_FLOAT_EQ(p->mValue, r.value) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mOutFrom, r.lo) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mOutTo, r.hi) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mInFrom, r.lo) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mInTo, r.hi) << r.name;
    }
    EXPECT_FLOAT_EQ(b.mMidRatio, 0.9f);
    EXPECT_FLOAT_EQ(b.mBlendVolume, 1.0f);
    EXPECT_FLOAT_EQ(b.mPressure, 0.67f);
    EXPECT_EQ(b.mParameters.GetEnum(BrushAquarelleSmudgeParameterIds::BLENDING_MODE)->mName,
              "BrushAquarelleSmudgeParameterIds::BLENDING_MODE");
    ParameterBool* all = b.mParameters.GetBool(BrushAquarelleSmudgeParameterIds::SMEAR_ONLY_WET);
    EXPECT_EQ(all->mName, "BrushAquarelleSmudgeParameterIds::SMEAR_ONLY_WET");
    EXPECT_FALSE(all->mValue);
    EXPECT_EQ(b.GetBrushSizeParam(), b.mParameters.GetFloat(BrushAquarelleSmudgeParameterIds::SIZE));
    EXPECT_EQ(b.GetHardnessParam(), b.mParameters.GetFloat(BrushAquarelleSmudgeParameterIds::HARDNESS));
}

// The tool hands over the previous and the current dab; MID_RATIO,
// BLEND_VOLUME and BLENDING_MODE change no dab.
TEST(BrushAquarelleSmudge, DrawDragsFromThePreviousDabAndIgnoresTheUnreadParameters)
{
    std::vector<std::uint32_t> bits[2];
    for (int run = 0; run < 2; ++run) {
        SmudgeRig rig(Family::Plain, 64, 48);
        rig.FillSheet(1, 0, 0, 0.5f);
        rig.SetWeights(1, true);
        rig.DensA(20, 20) = 300;
        if (run == 1) {
            rig.tool->mParameters.GetFloat(BrushAquarelleSmudgeParameterIds::MID_RATIO)->SetOutputValue(0.1f);
            rig.tool->mParameters.GetFloat(BrushAquarelleSmudgeParameterIds::BLEND_VOLUME)->SetOutputValue(0.2f);
            rig.tool->mParameters.GetEnum(BrushAquarelleSmudgeParameterIds::BLENDING_MODE)->mValue = 3;
            rig.tool->UpdateParams();
            EXPECT_FLOAT_EQ(rig.tool->mMidRatio, 0.1f);
        }
        rig.tool->mPrevDab = Coord2d<int>(20 + rig.L(), 20 + rig.T());
        rig.tool->mDab = Coord2d<int>(26 + rig.L(), 20 + rig.T());
        rig.tool->Draw();
        EXPECT_NEAR(rig.DensA(26, 20), 300 * 0.995f, 1e-3f);
        bits[run] = plane_bits(rig, false);
    }
    EXPECT_EQ(bits[0], bits[1]);
}

// Copying between families: maps 0 to 14; the plain engine has no 11 to 14.
TEST(SmudgeEngine, StateCopyBetweenFamiliesCarriesTheMapsAndWarnsForTheSpares)
{
    SmudgeRig plain(Family::Plain, 32, 32);
    SmudgeRig second(Family::Second, 32, 32);
    for (int t = 0; t <= T::FLOW; ++t)
        plain.engine->MapLayer(T::LayerType(t))[footprint_index(3, -2)] = float(t + 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(second.engine->CopyStateFrom(*plain.engine));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: Layer #11 is NULL\nWARNING: Layer #12 is NULL\nWARNING: Layer #13 is NULL\n"
              "WARNING: Layer #14 is NULL\n");
    for (int t = 0; t <= T::FLOW; ++t)
        EXPECT_FLOAT_EQ(second.engine->MapLayer(T::LayerType(t))[footprint_index(3, -2)], float(t + 1)) << t;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(plain.engine->CopyStateFrom(*second.engine));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: Layer #11 is NULL\nWARNING: Layer #12 is NULL\nWARNING: Layer #13 is NULL\n"
              "WARNING: Layer #14 is NULL\n");
}
