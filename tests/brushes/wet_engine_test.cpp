#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tool_rig.h"

namespace {

using L = FluidEngine_LayerType;

void wet(WetRig& rig, int x, int y, float water, float size)
{
    rig.engine->Draw(x + rig.L(), y + rig.T(), ColorA8P(), *rig.tool->mpPosBuffer, water, size);
}

// One dab of the tool itself at canvas pixel (x, y).
void tool_dab(WetRig& rig, int x, int y)
{
    rig.tool->mDab = Coord2d<int>(x + rig.L(), y + rig.T());
    rig.tool->Draw();
}

} // namespace

// ADD_WATER 0.5 gives the plain engine 0.5^2 x 0.5 = 0.125 x the weight of
// water; ADD_WATER 0 none, yet the flow still rises. The second family adds
// the weight capped at 1 whatever ADD_WATER is.
TEST(BrushAquarelleWet, WaterPerDabByFamilyAndAddWater)
{
    struct Row
    {
        Family family;
        float addWater, weight, massAfter;
    };
    Row const rows[] = {
        {Family::Plain, 0.5f, 0.6f, 1.075f}, {Family::Plain, 0.0f, 0.6f, 1.0f},
        {Family::Plain, 0.5f, 1.0f, 1.125f}, {Family::Second, 0.5f, 0.6f, 1.6f},
        {Family::Second, 0.0f, 0.6f, 1.6f},  {Family::Second, 0.5f, 2.0f, 2.0f},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::string(family_name(r.family)) + " " + std::to_string(r.addWater) + " "
                     + std::to_string(r.weight));
        WetRig rig(r.family, 64, 48);
        rig.FillSheet(1, 0, 0, 0.3f);
        rig.Fill(L::LayerFlow, 0);
        rig.tool->mParameters.GetFloat(BrushAquarelleWetParameterIds::ADD_WATER)->SetOutputValue(r.addWater);
        rig.tool->UpdateParams();
        rig.SetWeights(r.weight, r.family == Family::Plain);
        tool_dab(rig, 30, 20);
        EXPECT_FLOAT_EQ(rig.Mass(30, 20), r.massAfter);
        EXPECT_GT(rig.FlowValue(30, 20), 0.0f);
        EXPECT_EQ(rig.Mark(30, 20), 1);
    }
}

// Plain flow: raised to trunc(255 m clamp(2 (1 - paper), 0, 1)), never lowered.
TEST(WetEnginePlain, FlowFromThePaper)
{
    struct Row
    {
        float paper, weight;
        int flow, after;
    };
    Row const rows[] = {
        {0.5f, 0.6f, 0, 153},  // f = 1: trunc(0.6 x 255)
        {0.0f, 1.0f, 0, 255},  // f clamped to 1
        {0.75f, 1.0f, 0, 127}, // f = 0.5
        {1.0f, 1.0f, 40, 40},  // f = 0: the flow stays
        {0.5f, 0.6f, 200, 200}, // never lowered
        {0.5f, 0.0f, 10, 10},  // no weight, nothing
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::to_string(r.paper) + " " + std::to_string(r.weight) + " " + std::to_string(r.flow));
        WetRig rig(Family::Plain, 64, 48);
        rig.FillSheet(1, 0, 0, r.paper);
        rig.SetWeights(r.weight, true);
        rig.PlainFlow(30, 20) = r.flow;
        wet(rig, 30, 20, 0.0f, 5);
        EXPECT_EQ(rig.PlainFlow(30, 20), r.after);
        EXPECT_FLOAT_EQ(rig.Mass(30, 20), 1.0f);
    }
}

// The second family keeps the flow as a wetness: set from the paper term
// t = (paper + 128) / 255 as max(min(1, 1 - 0.1 t), t), at most soaked.
TEST(WetEngineSecond, WetnessFromThePaper)
{
    struct Row
    {
        float paper, after;
    };
    Row const rows[] = {
        {-128.0f, 1.0f},                                     // t = 0
        {0.5f, float(1.0 - 0.1 * double((0.5f + 128.0f) * 0.003921569f))}, // 0 < t < 1: 1 - 0.1 t
        {114.25f, (114.25f + 128.0f) * 0.003921569f},        // t = 0.95 beats 1 - 0.1 t
        {127.0f, 1.0f},                                      // t = 1
        {300.0f, 1.0f},                                      // t above 1: soaked
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.paper);
        WetRig rig(Family::Second, 64, 48);
        rig.FillSheet(1, 0, 0, r.paper);
        rig.Fill(L::LayerFlow, 0.2f);
        rig.SetWeights(0, false);
        wet(rig, 30, 20, 0.125f, 5);
        EXPECT_FLOAT_EQ(rig.Wetness(30, 20), r.after);
        // Overwritten whatever it was, weight or none; the water unchanged.
        EXPECT_FLOAT_EQ(rig.Mass(30, 20), 1.0f);
    }
}

// The same along one row of a wide dab, each paper in its own cell: the row
// is worked a few cells at a time, and every cell, the last ones of the row
// included, must come out as it would alone.
TEST(WetEngineSecond, WetnessFromThePaperInEveryCellOfARow)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const between = float(1.0 - 0.1 * double((0.5f + 128.0f) * 0.003921569f));
    struct Row
    {
        float paper, after;
    };
    Row const rows[] = {
        {-128.0f, 1.0f},     {0.5f, between},
        {114.25f, (114.25f + 128.0f) * 0.003921569f},
        {127.0f, 1.0f},      {300.0f, 1.0f},
        {2600.0f, 1.0f},     // t above 10: 1 - 0.1 t below 0, the paper term wins
        {nan, 1.0f},         // no paper value: soaked, never a wetness that is not a number
        {-300.0f, 1.0f},     // t below 0: 1 - 0.1 t above 1, capped
    };
    int const n = int(sizeof rows / sizeof rows[0]);
    WetRig rig(Family::Second, 96, 48);
    rig.FillSheet(1, 0, 0, 0.5f);
    rig.Fill(L::LayerFlow, 0.2f);
    rig.SetWeights(0, false);
    // The dab at (48, 20), size 25, covers x 24 .. 72 of row 20; the rows'
    // papers repeat along it so that each lands at several places.
    for (int x = 24; x <= 72; ++x)
        rig.At(L::LayerPaper, x, 20) = rows[(x - 24) % n].paper;
    wet(rig, 48, 20, 0.125f, 25);
    for (int x = 24; x <= 72; ++x) {
        Row const& r = rows[(x - 24) % n];
        SCOPED_TRACE("x " + std::to_string(x) + " paper " + std::to_string(r.paper));
        EXPECT_EQ(rig.Wetness(x, 20), r.after);
        EXPECT_EQ(rig.Mark(x, 20), 1);
    }
    // Outside the open disc nothing changes.
    EXPECT_EQ(rig.Wetness(23, 20), 0.2f);
    EXPECT_EQ(rig.Wetness(73, 20), 0.2f);
}

// Water already above massMax (8) drops to it where a dab reaches: in the
// plain family only where the weight is positive, in the second anywhere
// in the open disc.
TEST(WetEngine, WaterAboveMassMaxDropsToItWhereTheDabReaches)
{
    for (Family f : {Family::Plain, Family::Second}) {
        for (float weight : {1.0f, 0.0f}) {
            SCOPED_TRACE(std::string(family_name(f)) + " weight " + std::to_string(weight));
            WetRig rig(f, 64, 48);
            rig.FillSheet(10, 0, 0, 0.5f);
            rig.SetWeights(weight, f == Family::Plain);
            wet(rig, 30, 20, 0.125f, 5);
            bool const capped = f == Family::Second || weight > 0;
            EXPECT_FLOAT_EQ(rig.Mass(30, 20), capped ? 8.0f : 10.0f);
            EXPECT_FLOAT_EQ(rig.Mass(36, 20), 10.0f);
        }
    }
}

// Radius 0: the plain dab treats its one cell, the second touches none; the
// second never visits the cells on the circle (dx^2 + dy^2 = r^2).
TEST(WetEngine, DabAreaByFamily)
{
    for (Family f : {Family::Plain, Family::Second}) {
        SCOPED_TRACE(family_name(f));
        WetRig rig(f, 64, 48);
        rig.FillSheet(1, 0, 0, 0.5f);
        rig.SetWeights(1, f == Family::Plain);
        wet(rig, 30, 20, 0.125f, 0.5f);
        EXPECT_EQ(rig.Mark(30, 20), f == Family::Plain ? 1 : 0);
        EXPECT_FLOAT_EQ(rig.Mass(30, 20), f == Family::Plain ? 1.125f : 1.0f);
        wet(rig, 10, 10, 0.125f, 5);
        EXPECT_EQ(rig.Mark(15, 10), f == Family::Plain ? 1 : 0);
        EXPECT_EQ(rig.Mark(13, 14), f == Family::Plain ? 1 : 0); // 9 + 16 = 25
        EXPECT_EQ(rig.Mark(14, 10), 1);
        EXPECT_EQ(rig.Mark(15, 15), f == Family::Plain ? 1 : 0);
    }
    WetRig plain(Family::Plain, 64, 48);
    wet(plain, 30, 20, 0.125f, 12);
    EXPECT_EQ(plain.fluid->mDabExtents[0], -12);
    EXPECT_EQ(plain.fluid->mDabExtents[3], 12);
    WetRig second(Family::Second, 64, 48);
    wet(second, 30, 20, 0.125f, 12);
    EXPECT_EQ(second.fluid->mDabExtents[3], 0);
}

TEST(BrushAquarelleWet, ParameterTable)
{
    WetRig rig(Family::Plain, 32, 32);
    BrushAquarelleWet& b = *rig.tool;
    EXPECT_EQ(b.mToolId, ToolId::AQUARELLE_WET);
    EXPECT_EQ(b.mParameters.Count(), 7u);
    struct Row
    {
        int id;
        char const* name;
        float value, lo, hi;
    };
    for (Row const& r : {Row{0, "SIZE", 30.5f, 2, 100}, Row{1, "OPACITY", 1, 0.01f, 1}, Row{2, "HARDNESS", 3, 0, 5},
                         Row{3, "PRESSURE", 2, 1, 3}, Row{4, "STEP", 1, 1, 100}, Row{5, "ADD_WATER", 0.5f, 0, 0.5f}}) {
        ParameterFloat* p = b.mParameters.GetFloat(BrushAquarelleWetParameterIds::Enum(r.id));
        EXPECT_EQ(p->mName, std::string("BrushAquarelleWetParameterIds::") + r.name);
        EXPECT_FLOAT_EQ(p->mValue, r.value) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mOutFrom, r.lo) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mOutTo, r.hi) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mInFrom, r.lo) << r.name;
        EXPECT_FLOAT_EQ(p->mpRangeMap->mInTo, r.hi) << r.name;
    }
    EXPECT_FLOAT_EQ(b.mAddWater, 0.5f);
    EXPECT_EQ(b.mParameters.GetEnum(BrushAquarelleWetParameterIds::BLENDING_MODE)->mName,
              "BrushAquarelleWetParameterIds::BLENDING_MODE");
    EXPECT_EQ(b.mpSmudge, nullptr);
    EXPECT_EQ(b.GetBrushSizeParam(), b.mParameters.GetFloat(BrushAquarelleWetParameterIds::SIZE));
    EXPECT_EQ(b.GetHardnessParam(), b.mParameters.GetFloat(BrushAquarelleWetParameterIds::HARDNESS));
}

// SIZE, OPACITY, HARDNESS and PRESSURE rebuild the footprint; STEP, ADD_WATER
// and BLENDING_MODE do not. The linked smudge tool is brought up to date
// too, without a link nothing else happens.
TEST(BrushAquarelleWet, UpdateParamsRebuildsOnFootprintParametersAndUpdatesTheSmudgeTool)
{
    struct Row
    {
        int id;
        float value;
        bool rebuilds;
    };
    for (Row const& r : {Row{0, 12, true}, Row{1, 0.5f, true}, Row{2, 1, true}, Row{3, 1.5f, true},
                         Row{4, 5, false}, Row{5, 0.2f, false}}) {
        SCOPED_TRACE(r.id);
        WetRig rig(Family::Plain, 32, 32);
        float* one = rig.prerend->MapBrushOne();
        one[footprint_index(0, 0)] = -1.0f;
        rig.tool->mParameters.GetFloat(BrushAquarelleWetParameterIds::Enum(r.id))->SetOutputValue(r.value);
        rig.tool->UpdateParams();
        EXPECT_EQ(one[footprint_index(0, 0)] != -1.0f, r.rebuilds);
    }
    WetRig rig(Family::Plain, 32, 32);
    BrushAquarelleSmudge smudge(&rig.mouse, 32, 32, &rig.palette);
    rig.tool->mpSmudge = &smudge;
    smudge.mParameters.GetBool(BrushAquarelleSmudgeParameterIds::SMEAR_ONLY_WET)->mValue = true;
    rig.tool->UpdateParams();
    EXPECT_TRUE(smudge.mSmearOnlyWet);
}

// The second family's footprint used to be left all zero for the tools that
// refresh it only through the simple look: a wet stroke then added no water
// while it overwrote the flow. A stroke after the footprint was emptied (as
// a SIZE change of the smudge tool empties it) wets the sheet, and a smudge
// stroke after a SIZE change drags the paint.
TEST(BrushAquarelleWet, SecondFamilyStrokesNeverDabWithAnEmptyFootprint)
{
    AffineTransformMapper view;
    auto stroke = [&](BrushAquarelle& brush, Mouse& mouse, float x0, float x1, float y) {
        mouse.Move(Coord2d<float>(x0, y));
        mouse.mPosPress = mouse.mPos;
        mouse.mTimePress = mouse.mTimeMove;
        brush.StartDrawing();
        brush.StartDrawingInternal(view);
        brush.Update(view);
        for (float x = x0 + 2; x <= x1; x += 2) {
            mouse.Move(Coord2d<float>(x, y));
            brush.Update(view);
        }
        brush.StopFinishTimer();
    };

    WetRig rig(Family::Second, 96, 64);
    rig.FillSheet(0.5f, 0, 0, 0.5f);
    rig.prerend->ClearPrerend();
    stroke(*rig.tool, rig.mouse, 30, 50, 30);
    EXPECT_GT(rig.Mass(40, 30), 0.5f);
    EXPECT_GT(rig.Wetness(40, 30), 0.0f);

    SmudgeRig smudge(Family::Second, 96, 64);
    smudge.FillSheet(1, 0, 0, 0.5f);
    for (int y = 20; y <= 40; ++y)
        for (int x = 10; x <= 30; ++x)
            smudge.DensA(x, y) = 500;
    smudge.tool->mParameters.GetFloat(BrushAquarelleSmudgeParameterIds::SIZE)->SetOutputValue(8);
    smudge.tool->UpdateParams();
    ASSERT_FLOAT_EQ(smudge.prerend->MapPrerend()[footprint_index(0, 0)], 0);
    stroke(*smudge.tool, smudge.mouse, 25, 60, 30);
    EXPECT_GT(smudge.DensA(40, 30), 0.0f);
}
