#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "aquarelle_rig.h"

namespace {

using L = FluidEngine_LayerType;

// The rig with the weight map of its family (BrushOne or Prerend) at w
// everywhere.
void set_weights(AquarelleRig& rig, float w)
{
    float* map = rig.family == Family::Plain ? rig.prerend->MapBrushOne() : rig.prerend->MapPrerend();
    std::fill(map, map + kFootprintSize, w);
}

void set_keep_wet(AquarelleRig& rig, bool on)
{
    rig.eraser->mParameters.GetBool(BrushAquarelleEraserParameterIds::KEEP_LAYER_WET)->mValue = on;
}

void dab(AquarelleRig& rig, int x, int y, float opacity, float size)
{
    rig.eraserEngine->Draw(x + rig.L(), y + rig.T(), *rig.eraser->mpPosBuffer, opacity, size);
}

} // namespace

TEST(EraserEnginePlain, ExampleAmounts)
{
    // Paper 0.6 makes the paper term 0, so e is the weight alone.
    struct Row
    {
        char const* name;
        float size, weight, densA, midA, mass;
        float densAAfter, midAAfter, massAfter;
    };
    Row const rows[] = {
        {"size 100", 100, 1, 50, 0, 2, 44, 0, 0.8f},
        {"size 10", 10, 1, 50, 0, 2, 35, 0, 0.00001f},
        {"thin amount cleared", 100, 1, 1.05f, 0, 2, 0, 0, 0.8f},
        {"dry cell gets a trace of water", 100, 1, 50, 0, 0, 44, 0, 0.00001f},
        {"settled pigment", 100, 1, 0, 50, 2, 0, 44, 2},
        {"no weight clears amounts below 1", 100, 0, 0.5f, 0.7f, 2, 0, 0, 2},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        AquarelleRig rig(Family::Plain, 64, 48);
        rig.FillSheet(r.mass, r.densA, r.midA, 0.6f);
        set_weights(rig, r.weight);
        dab(rig, 30, 20, 1.0f, r.size);
        EXPECT_FLOAT_EQ(rig.DensA(30, 20), r.densAAfter);
        EXPECT_FLOAT_EQ(rig.MidA(30, 20), r.midAAfter);
        EXPECT_FLOAT_EQ(rig.Mass(30, 20), r.massAfter);
    }
}

TEST(EraserEnginePlain, FlowDropsWhereTheWaterRunsOutUnlessTheLayerIsKeptWet)
{
    struct Row
    {
        float weight;
        int flow;
        bool keep;
        int after;
    };
    Row const rows[] = {
        {0.0f, 10, false, 9}, {0.5f, 10, false, 9},  {0.6f, 10, false, 8}, {0.8f, 10, false, 7},
        {1.0f, 2, false, 0},  {1.0f, 10, true, 10}, {0.0f, 0, false, 0},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(std::to_string(r.weight) + (r.keep ? " kept wet" : ""));
        AquarelleRig rig(Family::Plain, 64, 48);
        rig.FillSheet(0, 0, 0, 0.6f);
        set_weights(rig, r.weight);
        set_keep_wet(rig, r.keep);
        rig.PlainFlow(30, 20) = r.flow;
        dab(rig, 30, 20, 1.0f, 20);
        EXPECT_EQ(rig.PlainFlow(30, 20), r.after);
    }
}

TEST(EraserEnginePlain, OpacityWeighsThePaperTerm)
{
    // Paper 1: term 0.4; at opacity 0 it counts with structToBrush 0.4.
    AquarelleRig rig(Family::Plain, 64, 48);
    rig.FillSheet(2, 50, 0, 1.0f);
    set_weights(rig, 0.5f);
    dab(rig, 30, 20, 0.0f, 100);
    float const e = 0.4f * 0.4f + 0.5f;
    EXPECT_FLOAT_EQ(rig.DensA(30, 20), 50 * (1 - 0.1f * e) - 100.0f / 100.0f * e);
    // The whole square is processed and marked, corners included.
    std::uint8_t const* marks = static_cast<std::uint8_t*>(rig.fluid->Layer_GetData(L::LayerChangeMap, 0));
    EXPECT_EQ(marks[rig.Cell(30 + 20, 20 + 20)], 1);
    EXPECT_EQ(rig.fluid->mDabExtents[0], -100);
    EXPECT_EQ(rig.fluid->mDabExtents[3], 100);
}

TEST(EraserEngineSecond, ExampleAmounts)
{
    struct Row
    {
        char const* name;
        float opacity, densA, midA, mass;
        float densAAfter, midAAfter, massAfter;
    };
    Row const rows[] = {
        {"opacity 1 scales by 0.9", 1.0f, 50, 20, 2, 45, 18, 1.8f},
        {"default opacity keeps amounts", 0.0f, 50, 20, 2, 50, 20, 2},
        {"default opacity clears amounts below 1", 0.0f, 0.5f, 0.9f, 2, 0, 0, 2},
        {"scaled below 1 is cleared", 1.0f, 1.05f, 1.05f, 2, 0, 0, 1.8f},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        AquarelleRig rig(Family::Second, 64, 48);
        rig.FillSheet(r.mass, r.densA, r.midA, 0.0f);
        set_weights(rig, 1.0f);
        dab(rig, 30, 20, r.opacity, 10);
        EXPECT_FLOAT_EQ(rig.DensA(30, 20), r.densAAfter);
        EXPECT_FLOAT_EQ(rig.MidA(30, 20), r.midAAfter);
        EXPECT_FLOAT_EQ(rig.Mass(30, 20), r.massAfter);
    }
}

TEST(EraserEngineSecond, ErasesOnlyInsideTheOpenDiscWhereTheWeightBeatsThePaper)
{
    AquarelleRig rig(Family::Second, 64, 48);
    rig.FillSheet(2, 50, 0, 0.0f);
    set_weights(rig, 1.0f);
    // Paper 0 gives the term 128/255 x 0.4 = 0.2008: a weight of 0.2 loses.
    float* map = rig.prerend->MapPrerend();
    map[footprint_index(1, 0)] = 0.2f;
    dab(rig, 30, 20, 1.0f, 10);
    EXPECT_FLOAT_EQ(rig.DensA(30, 20), 45);
    EXPECT_FLOAT_EQ(rig.DensA(31, 20), 50);
    EXPECT_FLOAT_EQ(rig.DensA(39, 20), 45);
    EXPECT_FLOAT_EQ(rig.DensA(40, 20), 50); // on the circle: outside the open disc
    EXPECT_FLOAT_EQ(rig.DensA(37, 27), 45); // 49 + 49 < 100
    EXPECT_FLOAT_EQ(rig.DensA(38, 27), 50); // 64 + 49 > 100
    std::int32_t const* marks = static_cast<std::int32_t*>(rig.fluid->Layer_GetData(L::LayerChangeMap, 0));
    EXPECT_EQ(marks[rig.Cell(31, 20)], 1); // marked though unchanged
    EXPECT_EQ(marks[rig.Cell(40, 20)], 0);
    // The second family leaves the engine's boxes alone and never touches the flow.
    EXPECT_EQ(rig.fluid->mDabExtents[1], 0);
}

TEST(EraserEngine, CornerDabsLeaveTheBorderCellsBitIdentical)
{
    for (Family f : {Family::Plain, Family::Second}) {
        for (int w : {64, 50}) {
            SCOPED_TRACE(std::string(family_name(f)) + " width " + std::to_string(w));
            AquarelleRig rig(f, w, 40);
            // Sentinels everywhere, the border included.
            rig.FillSheet(0.005f, 30, 40, 0.3f);
            if (f == Family::Plain) {
                std::int32_t* flow = static_cast<std::int32_t*>(rig.fluid->Layer_GetData(L::LayerFlow, 2));
                std::fill(flow, flow + rig.fluid->GetSize(), 77);
            }
            set_weights(rig, 1.0f);
            std::vector<std::uint32_t> const before = rig.Bits(true);
            std::vector<std::uint32_t> const all = rig.Bits(false);
            for (int y : {0, 39})
                for (int x : {0, w - 1})
                    for (float size : {100.0f, 3.0f})
                        dab(rig, x, y, 0.5f, size);
            // Dabs centred outside the canvas erase nothing there either.
            dab(rig, -30, -30, 0.5f, 100);
            dab(rig, w + 200, 5, 0.5f, 100);
            EXPECT_EQ(rig.Bits(true), before);
            EXPECT_NE(rig.Bits(false), all);
            EXPECT_LT(rig.DensA(0, 0), 30.0f);
        }
    }
}

#ifdef _OPENMP
TEST(EraserEngineSecond, SameBitsForOneAndEightThreads)
{
    int const threads = omp_get_max_threads();
    std::vector<std::uint32_t> results[2];
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(run == 0 ? 1 : 8);
        AquarelleRig rig(Family::Second, 300, 260);
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 300; ++x) {
                rig.DensA(x, y) = float((x * 7 + y * 13) % 90) * 0.7f;
                rig.MidA(x, y) = float((x * 3 + y * 5) % 60) * 0.9f;
                rig.Mass(x, y) = float((x + y) % 11) * 0.3f;
                rig.Paper(x, y) = float((x * y) % 17) / 17.0f;
            }
        rig.prerend->ComputeMask(100.0f, 3.0f);
        rig.prerend->ComputeLook(ToolId::AQUARELLE_ERASER, 100.0f, 0.9f);
        for (int i = 0; i < 6; ++i)
            dab(rig, 40 + 43 * i, 30 + 37 * i, 0.7f, 100.0f);
        results[run] = rig.Bits(false);
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(results[0], results[1]);
}
#endif
