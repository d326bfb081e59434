#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tool_rig.h"

namespace {

using L = FluidEngine_LayerType;

void blow(BlowRig& rig, int x, int y, int px, int py, float strength, float size)
{
    rig.engine->Draw(x + rig.L(), y + rig.T(), px + rig.L(), py + rig.T(), *rig.tool->mpPosBuffer, strength, size);
}

void dry(DryRig& rig, int x, int y, float opacity, float size)
{
    rig.engine->Draw(x + rig.L(), y + rig.T(), ColorA8P(), *rig.tool->mpPosBuffer, opacity, size);
}

} // namespace

// STRENGTH 0.025 weighs the previous cell's flow by 63 and the cell's by 191;
// 0.1 by 255 and 0; 0.2 by 510 and -255; 0 by 0 and 255. A single-cell dab
// on a dry cell (no push, no re-seed) shows the drag alone.
TEST(BlowEnginePlain, StrengthWeighsTheFlowDraggedFromThePreviousCell)
{
    struct Row
    {
        float strength;
        int previous, own, after;
    };
    Row const rows[] = {
        {0.025f, 200, 100, 124}, // (63 x 200 + 191 x 100 + 128) >> 8
        {0.1f, 200, 100, 199},   // (255 x 200 + 128) >> 8
        {0.2f, 100, 60, 139},    // (510 x 100 - 255 x 60 + 128) >> 8
        {0.2f, 0, 100, 100},     // the drag is negative: the cell keeps its own
        {0.0f, 200, 100, 100},   // (255 x 100 + 128) >> 8
        {0.025f, 0, 100, 100},   // never below the cell's own
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::to_string(r.strength) + " " + std::to_string(r.previous) + " " + std::to_string(r.own));
        BlowRig rig(Family::Plain, 64, 48);
        rig.FillSheet(0, 0, 0, 0.5f);
        rig.SetWeights(1, true);
        rig.PlainFlow(27, 20) = r.previous;
        rig.PlainFlow(30, 20) = r.own;
        blow(rig, 30, 20, 27, 20, r.strength, 0.5f);
        EXPECT_EQ(rig.PlainFlow(30, 20), r.after);
        EXPECT_FLOAT_EQ(rig.U(30, 20), 0);
    }
}

TEST(BlowEngine, PushExamples)
{
    // Weight 1 x STRENGTH 0.5 on a wet sheet, MAX_LIMIT 0.7.
    struct Row
    {
        Family family;
        int moveX, moveY;
        float u, v;
    };
    Row const rows[] = {
        {Family::Plain, 3, 0, 0.35f, 0},      {Family::Second, 3, 0, 0.5f, 0},
        {Family::Plain, 3, 4, 0.35f, 0.35f},  {Family::Second, 3, 4, 0.3f, 0.4f},
        {Family::Plain, -3, 0, -0.35f, 0},    {Family::Second, 0, -2, 0, -0.5f},
        {Family::Plain, 0, 0, 0, 0},          {Family::Second, 0, 0, 0, 0}, // the first dab of a stroke
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::string(family_name(r.family)) + " " + std::to_string(r.moveX) + "," + std::to_string(r.moveY));
        BlowRig rig(r.family, 64, 48);
        rig.FillSheet(1, 0, 0, 0.5f);
        rig.SetWeights(1, r.family == Family::Plain);
        blow(rig, 30, 20, 30 - r.moveX, 20 - r.moveY, 0.5f, 5);
        EXPECT_FLOAT_EQ(rig.U(30, 20), r.u);
        EXPECT_FLOAT_EQ(rig.V(30, 20), r.v);
        EXPECT_FLOAT_EQ(rig.U(32, 22), r.u);
        EXPECT_EQ(rig.Mark(30, 20), 1);
    }
}

TEST(BlowEnginePlain, WetCellsTakeTheirFlowFromThePaperDryOnesOnlyTheDrag)
{
    struct Row
    {
        float mass, paper;
        int flow, after;
    };
    Row const rows[] = {
        {1, 0.75f, 0, 127},  // trunc(0.25 x 510)
        {1, 0.0f, 0, 255},   // 510 capped by flowMax
        {1, 0.0f, 300, 255}, // re-seeded over whatever it was
        {0, 0.0f, 40, 40},   // no water: no re-seed, the drag from itself keeps it
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::to_string(r.mass) + " " + std::to_string(r.paper));
        BlowRig rig(Family::Plain, 64, 48);
        rig.FillSheet(r.mass, 0, 0, r.paper);
        rig.SetWeights(1, true);
        rig.PlainFlow(30, 20) = r.flow;
        blow(rig, 30, 20, 30, 20, 0.025f, 0.5f);
        EXPECT_EQ(rig.PlainFlow(30, 20), r.after);
    }
}

TEST(BlowEngine, CellsWhosePreviousCellLeavesTheGridAreLeftAlone)
{
    for (Family f : {Family::Plain, Family::Second}) {
        SCOPED_TRACE(family_name(f));
        BlowRig rig(f, 64, 48);
        rig.FillSheet(1, 0, 0, 0.5f);
        rig.SetWeights(1, f == Family::Plain);
        // The previous dab lies L + 4 columns to the left: grid column
        // cx - L - 4 is at least 1 only from canvas column 5 on.
        blow(rig, 4, 20, 4 - rig.L() - 4, 20, 0.5f, 5);
        EXPECT_FLOAT_EQ(rig.U(4, 20), 0);
        EXPECT_EQ(rig.Mark(4, 20), 0);
        EXPECT_GT(rig.U(5, 20), 0);
        EXPECT_EQ(rig.Mark(5, 20), 1);
    }
}

TEST(BlowEngineSecond, FlowIsTheMeanWithThePreviousCellAndTheDiscOpen)
{
    BlowRig rig(Family::Second, 64, 48);
    rig.FillSheet(0, 0, 0, 0);
    rig.SetWeights(1, false);
    rig.Fill(L::LayerFlow, 0);
    // Row by row, (27, 20) is blown from (24, 20) before (30, 20) from it.
    rig.Wetness(24, 20) = 1;
    rig.Wetness(27, 20) = 1;
    rig.Wetness(30, 20) = 0.5f;
    rig.Wetness(35, 20) = 0.8f; // on the circle of radius 5
    blow(rig, 30, 20, 27, 20, 0.5f, 5);
    EXPECT_FLOAT_EQ(rig.Wetness(30, 20), 0.75f);
    EXPECT_FLOAT_EQ(rig.Wetness(35, 20), 0.8f);
    EXPECT_EQ(rig.Mark(35, 20), 0);
    EXPECT_FLOAT_EQ(rig.U(35, 20), 0);
    // No water needed: a dry cell is pushed too.
    EXPECT_FLOAT_EQ(rig.U(34, 20), 0.5f);
    // The first dab: no push, the flow its own mean.
    BlowRig first(Family::Second, 64, 48);
    first.SetWeights(1, false);
    first.Wetness(30, 20) = 0.3f;
    blow(first, 30, 20, 30, 20, 0.5f, 5);
    EXPECT_FLOAT_EQ(first.U(30, 20), 0);
    EXPECT_FLOAT_EQ(first.Wetness(30, 20), 0.3f);
}

// With STRENGTH above 0.1 the drag weights overshoot: a cell next to a wet
// one got ten times its flow, the next one a hundred times, until the int
// overflowed. The drag now stops at flowMax.
TEST(BlowEnginePlain, BlowStrengthAboveOneTenthNeverOverflowsTheFlow)
{
    for (float strength : {0.2f, 0.5f, 1.0f}) {
        SCOPED_TRACE(strength);
        BlowRig rig(Family::Plain, 128, 48);
        rig.FillSheet(0, 0, 0, 0.5f);
        rig.SetWeights(1, true);
        for (int y = 0; y < 48; ++y)
            rig.PlainFlow(20, y) = 255;
        for (int i = 0; i < 60; ++i)
            blow(rig, 21 + i, 20, 20 + i, 20, strength, 10);
        int lowest = 0, highest = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 128; ++x) {
                lowest = std::min(lowest, rig.PlainFlow(x, y));
                highest = std::max(highest, rig.PlainFlow(x, y));
            }
        EXPECT_GE(lowest, 0);
        EXPECT_EQ(highest, 255);
        EXPECT_EQ(rig.PlainFlow(70, 20), 255); // dragged all the way along
    }
}

TEST(DryEnginePlain, Examples)
{
    struct Row
    {
        char const* name;
        float opacity, weight, mass;
        int flow;
        bool keep;
        float massAfter;
        int flowAfter;
    };
    Row const rows[] = {
        {"default absorbency", 0.5f, 1, 2, 10, false, 1.98f, 10},
        {"full absorbency", 1.0f, 1, 2, 10, false, 1.96f, 10},
        {"water runs out", 0.5f, 1, 0.005f, 10, false, 0.00495f, 9},
        {"dry cell", 0.5f, 1, 0, 10, false, 0.00001f, 9},
        {"kept wet", 0.5f, 1, 0, 10, true, 0.00001f, 10},
        {"flow stops at 0", 0.5f, 1, 0, 0, false, 0.00001f, 0},
        {"no weight", 0.5f, 0, 0.005f, 10, false, 0.005f, 10},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        DryRig rig(Family::Plain, 64, 48);
        rig.FillSheet(r.mass, 0, 0, 0.5f);
        rig.SetWeights(r.weight, true);
        rig.tool->mParameters.GetBool(BrushAquarelleDryParameterIds::KEEP_LAYER_WET)->mValue = r.keep;
        rig.PlainFlow(30, 20) = r.flow;
        dry(rig, 30, 20, r.opacity, 10);
        EXPECT_FLOAT_EQ(rig.Mass(30, 20), r.massAfter);
        EXPECT_EQ(rig.PlainFlow(30, 20), r.flowAfter);
        // The whole square is marked, corners included.
        EXPECT_EQ(rig.Mark(40, 30), 1);
    }
    DryRig rig(Family::Plain, 64, 48);
    dry(rig, 30, 20, 0.5f, 12);
    EXPECT_EQ(rig.fluid->mDabExtents[0], -12);
    EXPECT_EQ(rig.fluid->mDabExtents[3], 12);
}

TEST(DryEngineSecond, Examples)
{
    struct Row
    {
        char const* name;
        float weight, mass, wetness;
        float massAfter, wetnessAfter;
    };
    Row const rows[] = {
        {"no weight loses a thousandth", 0, 2, 0.7f, 1.998f, 0.7f},
        {"half weight", 0.5f, 2, 1, 0.999f, 0},
        {"full weight leaves the floor", 1, 2, 1, 0.001f, 0},
        {"weight clamped to 1", 2, 2, 1, 0.001f, 0},
        {"a dry cell gets the floor", 0, 0, 0, 0.001f, 0},
        {"no flow stays none", 1, 2, 0, 0.001f, 0},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        DryRig rig(Family::Second, 64, 48);
        rig.FillSheet(r.mass, 0, 0, 0);
        rig.Fill(L::LayerFlow, 0);
        rig.SetWeights(r.weight, false);
        rig.Wetness(30, 20) = r.wetness;
        rig.Wetness(40, 20) = r.wetness;
        dry(rig, 30, 20, 0.5f, 10);
        EXPECT_FLOAT_EQ(rig.Mass(30, 20), r.massAfter);
        EXPECT_FLOAT_EQ(rig.Wetness(30, 20), r.wetnessAfter);
        // On the circle: outside the open disc, untouched.
        EXPECT_FLOAT_EQ(rig.Mass(40, 20), r.mass);
        EXPECT_FLOAT_EQ(rig.Wetness(40, 20), r.wetness);
        EXPECT_EQ(rig.Mark(40, 20), 0);
        EXPECT_EQ(rig.Mark(39, 20), 1);
    }
}
