#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "fluid/layer_fluid.h"
#include "simd_sheet.h"


namespace {

using L = FluidEngine_LayerType;

// Counts the draws and hands out a known sequence.
class CountingRandom : public FluidRandom
{
public:
    int draws = 0;
    std::int32_t Next() override
    {
        ++draws;
        return std::int32_t((std::uint32_t(draws) * 2654435761u) & 0x7fffffffu);
    }
};

// Which passes a step counter runs, seen from outside: a marked dry cell
// with carried pigment settles it only in a drying pass, and the force pass
// draws two kicks for the marked cell. Nothing moves (no water, no paper).
TEST(FluidSimdMPStep, TheStepCountersChooseDryingAndForces)
{
    struct Row
    {
        int counter;
        bool dryAll;
        bool dries;
        bool forces;
    };
    Row const rows[] = {
        {0, false, true, true},  {1, false, false, false}, {2, false, false, false}, {3, false, false, false},
        {4, false, true, true},  {5, false, false, false}, {8, false, true, true},   {2, true, true, false},
        {7, true, true, false},
    };
    for (Row const& r : rows) {
        SimdSheet s(40, 30);
        CountingRandom counting;
        s->SetRandom(&counting);
        s.params.kickAmplitude = 0.5f;
        s.params.dryAllRequest = r.dryAll;
        s.F(L::LayerDensA, 20, 15) = 5.0f;
        s.Mark(20, 15) = 1;
        s->mProcessBBox = BoundingBox<int>(40, 30, 1, 1);
        s->Step(r.counter, s.image.get(), 2);
        EXPECT_EQ(s.F(L::LayerMidA, 20, 15), r.dries ? 5.0f : 0.0f) << r.counter << " dry-all " << r.dryAll;
        EXPECT_EQ(s.F(L::LayerDensA, 20, 15), r.dries ? 0.0f : 5.0f) << r.counter;
        EXPECT_EQ(counting.draws, r.forces ? 2 : 0) << r.counter;
        EXPECT_FALSE(s.params.dryAllRequest) << "the drying pass lowers the request";
    }
}

// A wet sheet with paper, pigment, a flow, kicks, plaster and the water
// tint: every pass has work to do.
void fill_wet(SimdSheet& s, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    auto u = [&rng](float lo, float hi) { return lo + (hi - lo) * float(rng() % 100000) * 1e-5f; };
    int const w = s->GetWidth(), h = s->GetHeight();
    float* const paper = s->Plane(L::LayerPaper);
    for (int k = 0; k < s->GetSize(); ++k)
        paper[k] = u(0.0f, 1.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool const wet = rng() % 5 != 0;
            s.F(L::LayerMass, x, y) = wet ? u(0.0f, 3.0f) : 0.0f;
            s.F(L::LayerFlow, x, y) = u(0.0f, 1.0f);
            s.F(L::LayerDensA, x, y) = rng() % 3 ? u(0.0f, 3500.0f) : 0.0f;
            s.F(L::LayerMidA, x, y) = u(0.0f, 3500.0f);
            s.F(L::LayerU, x, y) = u(-1.5f, 1.5f);
            s.F(L::LayerV, x, y) = u(-1.5f, 1.5f);
            for (int i = 0; i < 3; ++i) {
                s.F(L::Enum(L::LayerDensR + i), x, y) = u(0.0f, 255.0f);
                s.F(L::Enum(L::LayerMidR + i), x, y) = u(0.0f, 255.0f);
            }
            s.Mark(x, y) = rng() % 7 == 0;
        }
    }
    FluidParams& p = s.params;
    p.kickAmplitude = 0.3f;
    p.kickOffset = 0.15f;
    p.neighbourRadius = 1;
    p.neighbourFactor = 0.01f;
    p.paintStruct = 0.1f;
    p.paintStructClamp = 0.5f;
    p.tiltSpeedX = 0.05f;
    p.showWater = true;
    p.reliefSmoothing = 0.3f;
    p.plasterLightCap = 60.0f;
    s->mProcessBBox = BoundingBox<int>(w, h, 1, 1);
}

struct StepRun
{
    std::vector<std::vector<std::uint32_t>> states;
    std::vector<std::vector<std::uint8_t>> images;
};

StepRun run_steps(int w, int h, int steps, FluidEngineSimdMP::CellLoop loop, InstructionSet set, int threads,
              int projectCycles)
{
    SimdSheet s(w, h);
    fill_wet(s, 99);
    s.params.projectCycles = projectCycles;
    s->SetCellLoop(loop, set);
    StepRun run;
    with_threads(threads, [&] {
        for (int n = 0; n < steps; ++n) {
            s->Update(s.image.get(), 2, L::LayerNone);
            run.states.push_back(simd_state(*s));
            run.images.push_back(image_copy(*s.image));
        }
    });
    return run;
}

TEST(FluidSimdMPStep, WholeStepsGiveTheSameBitsForAnyThreadsAndCellLoop)
{
    // 600 x 29 is large enough for the passes to run on a team of threads.
    for (int w : {15, 33, 70, 600}) {
        for (int cycles : {1, 2}) {
            StepRun const reference = run_steps(w, 29, 9, FluidEngineSimdMP::CellLoop::Scalar, InstructionSet::BASELINE,
                                            1, cycles);
            for (InstructionSet set : supported_instruction_sets()) {
                for (int threads : {1, 4}) {
                    StepRun const run = run_steps(w, 29, 9, FluidEngineSimdMP::CellLoop::Blocked, set, threads, cycles);
                    for (std::size_t n = 0; n < reference.states.size(); ++n) {
                        ASSERT_TRUE(run.states[n] == reference.states[n])
                            << "step " << n << " width " << w << " " << instruction_set_name(set) << " threads "
                            << threads << " cycles " << cycles;
                        ASSERT_TRUE(run.images[n] == reference.images[n]) << "step " << n;
                    }
                }
            }
            StepRun const scalarThreads =
                run_steps(w, 29, 9, FluidEngineSimdMP::CellLoop::Scalar, InstructionSet::BASELINE, 4, cycles);
            EXPECT_TRUE(scalarThreads.states == reference.states) << w;
        }
    }
}

// Water in two patches of a larger dry sheet, a few cells with less than
// no water and a few marked dry ones: the region search has both work to
// do and a large dry part it may skip.
void fill_patches(SimdSheet& s, std::uint32_t seed, int px, int py, int pw, int ph)
{
    std::mt19937 rng(seed);
    auto u = [&rng](float lo, float hi) { return lo + (hi - lo) * float(rng() % 100000) * 1e-5f; };
    for (int y = py; y < py + ph; ++y) {
        for (int x = px; x < px + pw; ++x) {
            s.F(L::LayerMass, x, y) = rng() % 6 ? u(0.0f, 2.0f) : 0.0f;
            s.F(L::LayerFlow, x, y) = u(0.0f, 0.4f);
            s.F(L::LayerDensA, x, y) = rng() % 3 ? u(0.0f, 3500.0f) : 0.0f;
            s.F(L::LayerU, x, y) = u(-0.8f, 0.8f);
            s.F(L::LayerV, x, y) = u(-0.8f, 0.8f);
            for (int i = 0; i < 3; ++i)
                s.F(L::Enum(L::LayerDensR + i), x, y) = u(0.0f, 255.0f);
            s.Mark(x, y) = 1;
        }
    }
    // Near the corner, where the marks bring the drying that ends them.
    for (int i = 0; i < 6; ++i) {
        s.F(L::LayerMass, 2 + int(rng() % 20), 2 + int(rng() % 10)) = -u(0.001f, 0.5f);
        s.Mark(2 + int(rng() % 20), 2 + int(rng() % 10)) = 1;
    }
}

// The region search after the first step looks only around the water and
// marks it knows of; a sheet that takes a plane before every step makes it
// look at the whole canvas each time, as it always did. Both give the same
// bits, step by step, while strokes land between steps and the water dries.
TEST(FluidSimdMPStep, TheSearchAroundTheKnownWaterGivesTheWholeCanvasBits)
{
    int const w = 150, h = 90;
    for (CellLoopChoice const& loop : every_cell_loop()) {
        for (int threads : {1, 4}) {
            SCOPED_TRACE(loop.Name() + ", " + std::to_string(threads) + " threads");
            SimdSheet known(w, h);
            SimdSheet whole(w, h);
            for (SimdSheet* s : {&known, &whole}) {
                fill_patches(*s, 17, 40, 30, 30, 20);
                (*s)->SetCellLoop(loop.loop, loop.set);
                (*s)->mProcessBBox = BoundingBox<int>(w, h, 1, 1);
            }
            bool skipped = false;
            with_threads(threads, [&] {
                for (int n = 0; n < 60; ++n) {
                    // Strokes between steps: a second patch, then a dry-all.
                    for (SimdSheet* s : {&known, &whole}) {
                        if (n == 12)
                            fill_patches(*s, 23, 100, 60, 25, 15);
                        if (n == 35)
                            s->params.dryAllRequest = true;
                    }
                    whole->GetChangeMap();
                    EXPECT_EQ(whole->SearchRegion(), whole->GetCanvasBBox());
                    BoundingBox<int> const region = known->SearchRegion();
                    skipped |= n > 0 && n != 12 && region != known->GetCanvasBBox();
                    known->Update(known.image.get(), 2, L::LayerNone);
                    whole->Update(whole.image.get(), 2, L::LayerNone);
                    ASSERT_EQ(known->GetChangedBBox(), whole->GetChangedBBox()) << "step " << n;
                    ASSERT_TRUE(image_copy(*known.image) == image_copy(*whole.image)) << "step " << n;
                }
            });
            EXPECT_TRUE(skipped) << "the search never left out the dry part of the sheet";
            EXPECT_TRUE(known->SearchRegion().IsEmpty()) << "a dried sheet is searched nowhere";
            EXPECT_TRUE(simd_state(*known) == simd_state(*whole));
        }
    }
}

// Cells with less than no water are left alone by the search and no pass
// touches them outside the water's box, but they count as water beside
// their neighbours: two dry cells among them keep averaging their flows,
// each reading the other's, step after step. They must stay in view.
TEST(FluidSimdMPStep, WaterBelowZeroStaysInViewOfTheSearch)
{
    SimdSheet known(64, 40);
    SimdSheet whole(64, 40);
    struct Cell
    {
        int x, y;
        float flow;
    };
    Cell const below[] = {{29, 20, 0.01f}, {31, 20, 0.03f}, {30, 19, 0.05f},
                          {29, 21, 0.07f}, {31, 21, 0.02f}, {30, 22, 0.04f}};
    for (SimdSheet* s : {&known, &whole}) {
        for (Cell const& c : below) {
            s->F(L::LayerMass, c.x, c.y) = -0.25f;
            s->F(L::LayerFlow, c.x, c.y) = c.flow;
        }
        s->F(L::LayerFlow, 30, 20) = 0.19f;
        s->F(L::LayerFlow, 30, 21) = 0.15f;
        (*s)->mProcessBBox = BoundingBox<int>(64, 40, 1, 1);
    }
    std::vector<float> flows;
    for (int n = 0; n < 4; ++n) {
        whole->GetChangeMap();
        known->Update(known.image.get(), 2, L::LayerNone);
        whole->Update(whole.image.get(), 2, L::LayerNone);
        EXPECT_NE(known->SearchRegion(), known->GetCanvasBBox());
        EXPECT_TRUE(known->SearchRegion().Contains(30 + 16, 20 + 1)) << "the cells below zero stay in view";
        flows.push_back(whole.F(L::LayerFlow, 30, 20));
    }
    EXPECT_NE(flows[1], flows[2]) << "the fixture keeps the flows moving";
    EXPECT_TRUE(simd_state(*known) == simd_state(*whole));
}

TEST(FluidSimdMPStep, AfterAStepTheFrameRowsAreEmptyAndNothingStaysMarked)
{
    SimdSheet s(37, 23);
    fill_wet(s, 5);
    for (int n = 0; n < 6; ++n) {
        s->Update(s.image.get(), 2, L::LayerNone);
        for (int x = 0; x < 37; ++x) {
            for (int y : {0, 22}) {
                for (L::Enum t : {L::LayerMass, L::LayerDensA, L::LayerMidA, L::LayerDensR, L::LayerMidB})
                    ASSERT_EQ(s.F(t, x, y), 0.0f) << t << " " << x << "," << y;
                ASSERT_EQ(s.F(L::LayerFlow, x, y), 1.0f);
            }
        }
        for (int k = 0; k < s->GetSize(); ++k)
            ASSERT_EQ(s->GetChangeMap()[k], 0) << "step " << n << " cell " << k;
        EXPECT_EQ(s->mProcessBBox, BoundingBox<int>(37, 23, 1, 1));
    }
    // Only the four transport stages are timed, once per step each.
    FluidStatistics const& stats = s->GetStatistics();
    EXPECT_EQ(stats.size(), 4u);
    for (int stage = 1; stage <= 4; ++stage) {
        auto it = stats.find("timer_fluid_AddVectDensity_" + std::to_string(stage));
        ASSERT_NE(it, stats.end()) << stage;
        EXPECT_EQ(it->second.mCount, 6);
    }
}

TEST(FluidSimdMPStep, TheFirstStepPaintsThePaperAndOpaquePixels)
{
    SimdSheet s(20, 12);
    float* const paper = s->Plane(L::LayerPaper);
    for (int k = 0; k < s->GetSize(); ++k)
        paper[k] = float(k % 11) * 0.1f;
    s->Update(s.image.get(), 2, L::LayerNone);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            auto const px = pixel_bgra(*s.image, x, y);
            EXPECT_EQ(px[0], 230);
            EXPECT_EQ(px[1], 230);
            EXPECT_EQ(px[2], 230);
            EXPECT_EQ(px[3], 255);
        }
    }
}

TEST(FluidSimdMPStep, PaperLoadsIntoTheWholePlane)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("paper.png");
    QImage picture(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgb(x * 30, y * 30, 100));
    ASSERT_TRUE(picture.save(path));
    SimdSheet s(21, 9);
    set_paper(s.params, path.toStdString(), true, 1.0f);
    s->LoadPaper();
    float const* const plane = s->Plane(L::LayerPaper);
    for (int cy = 0; cy < s->GetRows(); ++cy) {
        for (int cx = 0; cx < s->GetStride(); ++cx) {
            float const expected = float((cx % 8) * 30 + (cy % 8) * 30 + 100) * 0.0013071897f;
            ASSERT_NEAR(plane[cy * s->GetStride() + cx], expected, 1e-5f) << cx << "," << cy;
        }
    }
}

TEST(FluidSimdMPStep, TheWetLayerExchangeConvertsFlowLevels)
{
    LayerFluid layer(25, 14, 1);
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 25; ++x) {
            layer.mpFlow[y * 25 + x] = (x * 7 + y * 13) % 256;
            layer.mpMidA[y * 25 + x] = float(x + 100 * y);
        }
    }
    SimdSheet s(25, 14);
    s.F(L::LayerMass, 3, 3) = 2.0f;
    s->LoadFromLayerFluid(&layer, nullptr);
    EXPECT_EQ(s.F(L::LayerMass, 3, 3), 0.0f) << "a loaded layer holds no water";
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 25; ++x) {
            ASSERT_FLOAT_EQ(s.F(L::LayerFlow, x, y), float((x * 7 + y * 13) % 256) / 255.0f);
            ASSERT_EQ(s.F(L::LayerMidA, x, y), float(x + 100 * y));
        }
    }
    s.F(L::LayerFlow, 4, 5) = 0.5f;
    s.F(L::LayerMidA, 4, 5) = 77.0f;
    s->StoreToLayerFluid(&layer);
    EXPECT_EQ(layer.mpFlow[5 * 25 + 4], 128);
    EXPECT_EQ(layer.mpMidA[5 * 25 + 4], 77.0f);
    EXPECT_EQ(layer.mpFlow[6 * 25 + 9], (9 * 7 + 6 * 13) % 256);
}

} // namespace
