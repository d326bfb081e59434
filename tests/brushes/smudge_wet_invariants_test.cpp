#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tool_rig.h"

#ifdef _OPENMP
#include <omp.h>
#endif

// What holds for every smudge and wet dab of both families: nothing outside
// the canvas changes, whatever the size and wherever the previous dab lay;
// no amount, water or flow goes below zero; the second family gives the
// same bits on any number of threads.

namespace {

using L = FluidEngine_LayerType;

void weights_everywhere(AquarelleRig& rig, float w)
{
    for (float* map : {rig.prerend->MapBrushOne(), rig.prerend->MapPrerend()})
        if (map)
            std::fill(map, map + kFootprintSize, w);
}

// A random wet sheet: amounts, colours, water, flow in the family's range.
void random_sheet(SmudgeRig& rig, std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    FluidEngine& e = *rig.fluid;
    bool const plain = rig.family == Family::Plain;
    for (int c = 0; c < e.GetSize(); ++c) {
        for (L::Enum type : {L::LayerDensA, L::LayerMidA})
            rig.View(type).At<float>(c) = unit(rng) < 0.2f ? 0.0f : unit(rng) * 4000.0f;
        for (int i = 0; i < 3; ++i) {
            rig.View(L::Enum(L::LayerDensR + i)).At<float>(c) = unit(rng);
            rig.View(L::Enum(L::LayerMidR + i)).At<float>(c) = unit(rng);
        }
        rig.View(L::LayerMass).At<float>(c) = unit(rng) < 0.2f ? 0.0f : unit(rng) * 8.0f;
        rig.View(L::LayerPaper).At<float>(c) = unit(rng);
        if (plain)
            rig.View(L::LayerFlow).At<std::int32_t>(c) = std::int32_t(unit(rng) * 255.0f);
        else
            rig.View(L::LayerFlow).At<float>(c) = unit(rng);
    }
}

float lowest(AquarelleRig& rig)
{
    float low = 0;
    for (L::Enum type : {L::LayerMass, L::LayerDensA, L::LayerMidA, L::LayerFlow}) {
        FluidPlaneView const v = rig.fluid->Layer_GetView(type, 0);
        for (int c = 0; c < rig.fluid->GetSize(); ++c)
            low = std::min(low, v.GetAsFloat(c));
    }
    return low;
}

} // namespace

// Dabs at the corners and far outside, up to the largest radius the maps
// hold, picking up from far away: the border keeps its sentinels bit for
// bit and nothing reads or writes past the grid or the maps (the sanitizer
// watches).
TEST(SmudgeWetEngines, CornerDabsAtTheLargestSizeLeaveTheBorderBitIdentical)
{
    for (Family f : {Family::Plain, Family::Second}) {
        for (int w : {64, 50}) {
            SCOPED_TRACE(std::string(family_name(f)) + " width " + std::to_string(w));
            int const h = 40;
            SmudgeRig s(f, w, h);
            WetRig t(f, w, h);
            for (AquarelleRig* rig : {static_cast<AquarelleRig*>(&s), static_cast<AquarelleRig*>(&t)}) {
                rig->FillSheet(0.5f, 120, 150, 0.3f);
                weights_everywhere(*rig, 1.0f);
            }
            std::vector<std::uint32_t> const smudgeBorder = plane_bits(s, true);
            std::vector<std::uint32_t> const wetBorder = plane_bits(t, true);
            std::vector<std::uint32_t> const wetAll = plane_bits(t, false);
            std::vector<std::pair<int, int>> const places{{0, 0},      {w - 1, 0},  {0, h - 1}, {w - 1, h - 1},
                                                          {-30, -30}, {w + 200, 5}, {-5000, 9000}};
            std::vector<std::pair<int, int>> const from{{0, 0}, {w - 1, h - 1}, {-5000, 9000}};
            for (auto [x, y] : places) {
                for (auto [px, py] : from) {
                    for (float size : {100.0f, 3.0f, 1000.0f}) {
                        s.engine->Draw(x + s.L(), y + s.T(), px + s.L(), py + s.T(), false, 1.0f, size, 0.9f, 1.0f);
                        t.engine->Draw(x + t.L(), y + t.T(), ColorA8P(), *t.tool->mpPosBuffer, 0.125f, size);
                    }
                }
            }
            EXPECT_EQ(plane_bits(s, true), smudgeBorder);
            EXPECT_EQ(plane_bits(t, true), wetBorder);
            EXPECT_NE(plane_bits(t, false), wetAll);
        }
    }
}

// Random dabs over a random wet 256 x 256 sheet: no amount, water or flow
// below zero, in both families.
TEST(SmudgeWetEngines, AmountsNeverGoNegativeOnAWetSheet)
{
    for (Family f : {Family::Plain, Family::Second}) {
        SCOPED_TRACE(family_name(f));
        std::mt19937 rng(17);
        SmudgeRig s(f, 256, 256);
        random_sheet(s, rng);
        WetRig t(f, 256, 256);
        t.FillSheet(2, 0, 0, 0.4f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_int_distribution<int> place(-20, 275);
        for (int i = 0; i < 60; ++i) {
            s.prerend->ComputeMask(40.0f, 3.0f * unit(rng));
            s.prerend->ComputeLook(ToolId::AQUARELLE_SMUDGE, 40.0f, 3.0f * unit(rng));
            t.prerend->ComputeMask(40.0f, 1.5f);
            t.prerend->ComputeLookSimple(40.0f, 2.0f * unit(rng));
            int const x = place(rng), y = place(rng);
            int const px = x + int(unit(rng) * 30.0f) - 15, py = y + int(unit(rng) * 30.0f) - 15;
            float const size = 2.0f + 98.0f * unit(rng);
            s.engine->Draw(x + s.L(), y + s.T(), px + s.L(), py + s.T(), i == 0, unit(rng), size, 0.9f, 1.0f);
            t.engine->Draw(x + t.L(), y + t.T(), ColorA8P(), *t.tool->mpPosBuffer, 0.125f * unit(rng), size);
        }
        EXPECT_GE(lowest(s), 0.0f);
        EXPECT_GE(lowest(t), 0.0f);
        for (int c = 0; c < t.fluid->GetSize(); ++c)
            ASSERT_LE(t.fluid->Layer_GetView(L::LayerMass, 0).At<float>(c), 8.0f);
    }
}

#ifdef _OPENMP
TEST(SmudgeWetEnginesSecond, SameBitsForOneAndEightThreads)
{
    int const threads = omp_get_max_threads();
    std::vector<std::uint32_t> results[2][2];
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(run == 0 ? 1 : 8);
        std::mt19937 rng(29);
        SmudgeRig s(Family::Second, 300, 260);
        random_sheet(s, rng);
        WetRig t(Family::Second, 300, 260);
        t.FillSheet(1, 0, 0, 0.5f);
        for (AquarelleRig* rig : {static_cast<AquarelleRig*>(&s), static_cast<AquarelleRig*>(&t)}) {
            rig->prerend->ComputeMask(100.0f, 3.0f);
            rig->prerend->ComputeLook(ToolId::AQUARELLE_SMUDGE, 100.0f, 0.9f);
        }
        for (int i = 0; i < 6; ++i) {
            int const x = 40 + 43 * i, y = 30 + 37 * i;
            s.engine->Draw(x + s.L(), y + s.T(), x - 7 + s.L(), y - 3 + s.T(), false, 0.8f, 100.0f, 0.9f, 1.0f);
            t.engine->Draw(x + t.L(), y + t.T(), ColorA8P(), *t.tool->mpPosBuffer, 0.125f, 100.0f);
        }
        results[run][0] = plane_bits(s, false);
        results[run][1] = plane_bits(t, false);
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(results[0][0], results[1][0]);
    EXPECT_EQ(results[0][1], results[1][1]);
}
#endif
