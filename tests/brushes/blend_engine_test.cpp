#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tool_rig.h"

namespace {

using L = FluidEngine_LayerType;

void blend(BlendRig& rig, int x, int y, float strength, float size)
{
    rig.engine->Draw(x + rig.L(), y + rig.T(), *rig.tool->mpPosBuffer, strength, size);
}

// The last-dab extent the stroke step leaves for the plain engine.
void set_extent(BlendRig& rig, int r)
{
    int* e = rig.fluid->mDabExtents;
    e[0] = -r;
    e[1] = r;
    e[2] = -r;
    e[3] = r;
}

float* prerend(BlendRig& rig)
{
    return rig.prerend->MapPrerend();
}

} // namespace

TEST(BlendEnginePlain, AFootprintWithoutWeightOnlyGrowsTheDabBox)
{
    BlendRig rig(Family::Plain, 64, 48);
    rig.FillSheet(1, 50, 50, 0.5f);
    set_extent(rig, 5);
    std::vector<std::uint32_t> const before = plane_bits(rig, false);
    rig.fluid->mDabBBox = BoundingBox<int>(64, 48, 1, 1); // empty, as a stroke step starts it
    blend(rig, 30, 20, 0.4f, 30);
    EXPECT_EQ(plane_bits(rig, false), before);
    BoundingBox<int> const box = rig.fluid->mDabBBox;
    EXPECT_EQ(box.x0, 30 + rig.L() - 6);
    EXPECT_EQ(box.y1, 20 + rig.T() + 6);
}

TEST(BlendEnginePlain, ACellWithoutVisiblePigmentTakesTheAverageOutright)
{
    BlendRig rig(Family::Plain, 64, 48);
    rig.FillSheet(0, 0, 0, 0.5f);
    set_extent(rig, 2);
    // Two cells of weight 1 average to amount 100.
    prerend(rig)[footprint_index(0, 0)] = 1;
    prerend(rig)[footprint_index(1, 0)] = 1;
    rig.DensA(30, 20) = 0.5f;
    rig.DensA(31, 20) = 199.5f;
    rig.Mass(30, 20) = 1;
    rig.Mass(31, 20) = 3;
    float const colour[3] = {0.2f, 0.4f, 0.6f};
    for (int i = 0; i < 3; ++i) {
        rig.At(L::Enum(L::LayerDensR + i), 31, 20) = colour[i];
        rig.At(L::Enum(L::LayerDensR + i), 32, 21) = 0.9f; // weight 0, no pigment
    }
    blend(rig, 30, 20, 0.4f, 30);
    EXPECT_FLOAT_EQ(rig.DensA(30, 20), 100);
    EXPECT_FLOAT_EQ(rig.DensA(31, 20), 100);
    EXPECT_FLOAT_EQ(rig.Mass(30, 20), 2);
    for (int i = 0; i < 3; ++i) {
        float const average = colour[i] * 199.5f * (1.0f / 200.0f);
        EXPECT_FLOAT_EQ(rig.At(L::Enum(L::LayerDensR + i), 30, 20), average);
        // Weight 0 keeps the amount; without visible pigment the colour is the average's.
        EXPECT_FLOAT_EQ(rig.At(L::Enum(L::LayerDensR + i), 32, 21), average);
    }
    EXPECT_FLOAT_EQ(rig.DensA(32, 21), 0);
    EXPECT_FLOAT_EQ(rig.Mass(32, 21), 0);
    EXPECT_EQ(rig.Mark(30, 20), 1);
    EXPECT_EQ(rig.Mark(32, 21), 0); // written, not averaged: not marked
}

TEST(BlendEngine, FlowTenPulledHalfWayTowardsElevenPerFamily)
{
    // Plain: a flow level rounded to nearest in the Mid pass. The second
    // family keeps a wetness and pulls it in the Dens pass, unrounded.
    BlendRig plain(Family::Plain, 64, 48);
    plain.FillSheet(1, 0, 10, 0.5f);
    set_extent(plain, 2);
    prerend(plain)[footprint_index(0, 0)] = 0.5f;
    prerend(plain)[footprint_index(1, 0)] = 1;
    plain.PlainFlow(30, 20) = 10;
    plain.PlainFlow(31, 20) = 12;
    blend(plain, 30, 20, 0.4f, 30);
    EXPECT_EQ(plain.PlainFlow(30, 20), 11);
    EXPECT_EQ(plain.PlainFlow(31, 20), 11);

    BlendRig second(Family::Second, 64, 48);
    second.FillSheet(1, 0, 0, -128);
    second.Fill(L::LayerFlow, 0.2f);
    second.SetWeights(0.5f, false);
    second.Wetness(30, 20) = 0.4f; // square of 9 cells: the mean is 2.0 / 9
    blend(second, 30, 20, 1.0f, 1.5f);
    EXPECT_NEAR(second.Wetness(30, 20), 0.4f * 0.5f + (2.0f / 9.0f) * 0.5f, 1e-6f);
}

TEST(BlendEnginePlain, StrengthIsNotRead)
{
    std::vector<std::uint32_t> results[2];
    for (int i = 0; i < 2; ++i) {
        BlendRig rig(Family::Plain, 64, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                rig.DensA(x, y) = float((x * 7 + y * 3) % 50) * 3;
                rig.MidA(x, y) = float((x + y * 5) % 30) * 4;
                rig.Mass(x, y) = float(x % 5);
            }
        set_extent(rig, 8);
        rig.prerend->ComputeMask(8, 3);
        rig.prerend->ComputeLook(ToolId::AQUARELLE_BLEND, 8, 0.8f);
        std::copy(rig.prerend->MapBrushOne(), rig.prerend->MapBrushOne() + kFootprintSize, prerend(rig));
        blend(rig, 30, 20, i == 0 ? 0.0f : 1.0f, 8);
        results[i] = plane_bits(rig, false);
    }
    EXPECT_EQ(results[0], results[1]);
}

TEST(BlendEngineSecond, StrengthZeroChangesNoAmountYetMarksTheSquareAndColoursEmptyCells)
{
    BlendRig rig(Family::Second, 64, 48);
    rig.FillSheet(1, 200, 0, 0);
    rig.Fill(L::LayerFlow, 0.5f);
    rig.SetWeights(1, false);
    rig.DensA(30, 20) = 0;
    for (int i = 0; i < 3; ++i)
        rig.Fill(L::Enum(L::LayerDensR + i), 0.25f);
    rig.At(L::LayerDensR, 30, 20) = 0.9f;
    blend(rig, 30, 20, 0.0f, 3);
    EXPECT_FLOAT_EQ(rig.DensA(30, 20), 0);
    EXPECT_FLOAT_EQ(rig.DensA(31, 20), 200);
    EXPECT_FLOAT_EQ(rig.Mass(31, 20), 1);
    EXPECT_FLOAT_EQ(rig.Wetness(31, 20), 0.5f);
    EXPECT_EQ(rig.Mark(33, 23), 1); // the corner of the square
    EXPECT_EQ(rig.Mark(34, 20), 0);
    // The empty cell takes the average colour, the others keep theirs.
    EXPECT_NEAR(rig.At(L::LayerDensR, 30, 20), 0.25f, 1e-6f);
    EXPECT_NEAR(rig.At(L::LayerDensR, 31, 20), 0.25f, 1e-6f);
}

TEST(BlendEngineSecond, ThickPaintUsesTheMiddlePaperTerm)
{
    // Nine cells, the centre dry, the others holding 9/8 water: the mean is
    // 1, so the centre's new water is its weight.
    struct Row
    {
        char const* name;
        float densA, paper, water;
    };
    Row const rows[] = {
        {"thick paint: map - 0.5 x 0.4", 200, 127, 0.5f},
        {"thin paint on paper -128: map - 0", 20, -128, 0.7f},
        {"thin paint on paper 127: map - 0.4", 20, 127, 0.3f},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        BlendRig rig(Family::Second, 64, 48);
        rig.FillSheet(9.0f / 8.0f, r.densA, 0, r.paper);
        rig.Mass(30, 20) = 0;
        rig.SetWeights(0.7f, false);
        blend(rig, 30, 20, 1.0f, 1.5f);
        EXPECT_NEAR(rig.Mass(30, 20), r.water, 1e-6f);
    }
}

// Every dab at the canvas corners, the largest size, leaves the border
// (filled with sentinels) bit for bit, in both families of all three tools.
TEST(BlendBlowDryEngines, CornerDabsLeaveTheBorderBitIdentical)
{
    for (Family f : {Family::Plain, Family::Second}) {
        for (int w : {64, 50}) {
            SCOPED_TRACE(std::string(family_name(f)) + " width " + std::to_string(w));
            int const h = 40;
            BlendRig a(f, w, h);
            BlowRig b(f, w, h);
            DryRig d(f, w, h);
            std::vector<AquarelleRig*> rigs{&a, &b, &d};
            for (AquarelleRig* rig : rigs) {
                rig->FillSheet(0.5f, 120, 150, 0.3f);
                float* one = rig->prerend->MapBrushOne();
                float* pre = rig->prerend->MapPrerend();
                for (float* map : {one, pre})
                    if (map)
                        std::fill(map, map + kFootprintSize, 1.0f);
            }
            std::vector<std::vector<std::uint32_t>> before;
            for (AquarelleRig* rig : rigs)
                before.push_back(plane_bits(*rig, true));
            std::vector<std::pair<int, int>> const corners{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {-30, -30},
                                                           {w + 200, 5}};
            for (auto [x, y] : corners) {
                for (float size : {100.0f, 3.0f}) {
                    set_extent(a, int(size));
                    blend(a, x, y, 1.0f, size);
                    b.engine->Draw(x + b.L(), y + b.T(), x + b.L() - 3, y + b.T() + 2, *b.tool->mpPosBuffer, 1.0f,
                                   size);
                    d.engine->Draw(x + d.L(), y + d.T(), ColorA8P(), *d.tool->mpPosBuffer, 1.0f, size);
                }
            }
            for (std::size_t i = 0; i < rigs.size(); ++i)
                EXPECT_EQ(plane_bits(*rigs[i], true), before[i]) << i;
            EXPECT_LT(d.Mass(0, 0), 0.5f);
        }
    }
}
