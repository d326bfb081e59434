#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fluid/fluid_pace.h"
#include "fluid/opacity_tables.h"
#include "fluid_test_support.h"

#ifdef _OPENMP
#include <omp.h>
#endif

using L = FluidEngine_LayerType;
using Pixel = std::array<std::uint8_t, 4>;

namespace {

// Renders the whole canvas in the pigment view.
void render_all(PlainEngine& e, Image& image)
{
    e->UpdateAll();
    e->RenderBlend(&image, 0, static_cast<float*>(e->Layer_GetData(L::LayerMidR, 0)),
                   static_cast<float*>(e->Layer_GetData(L::LayerMidA, 0)), e->GetDensRGBBuffer().Current(),
                   e->GetDensABuffer().Current(), static_cast<std::int32_t*>(e->Layer_GetData(L::LayerFlow, 0)),
                   e->GetMassBuffer().Current());
}

void set_rgb(PlainEngine& e, L::Enum first, int x, int y, float r, float g, float b)
{
    int const cx = x + 4, cy = y + 4;
    e.F(first, cx, cy) = r;
    e.F(L::Enum(first + 1), cx, cy) = g;
    e.F(L::Enum(first + 2), cx, cy) = b;
}

} // namespace

TEST(FluidRender, PigmentViewExamples)
{
    float const* t = fluid_opacity_table();
    PlainEngine e(8, 4);
    auto image = make_image(8, 4);
    std::memset(image_bytes_of(*image), 77, 4 * std::size_t(image->mCount));

    // (0, 0): nothing there.
    // (1, 0): thick settled pigment of an out-of-range colour.
    e.F(L::LayerMidA, 5, 4) = 3000.0f;
    set_rgb(e, L::LayerMidR, 1, 0, 300.0f, 20.0f, 10.0f);
    // (2, 0): half-opaque dissolved over half-opaque settled pigment.
    float const half = t[346];
    e.F(L::LayerMidA, 6, 4) = 346.0f;
    e.F(L::LayerDensA, 6, 4) = 346.0f;
    set_rgb(e, L::LayerMidR, 2, 0, 200.0f, 100.0f, 0.0f);
    set_rgb(e, L::LayerDensR, 2, 0, 0.0f, 50.0f, 250.0f);
    // (3, 0): dissolved pigment alone.
    e.F(L::LayerDensA, 7, 4) = 5000.0f;
    set_rgb(e, L::LayerDensR, 3, 0, 10.0f, 20.0f, 30.0f);

    render_all(e, *image);
    EXPECT_EQ(pixel_bgra(*image, 0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel_bgra(*image, 1, 0), (Pixel{10, 20, 255, 255}));
    EXPECT_EQ(pixel_bgra(*image, 3, 0), (Pixel{30, 20, 10, 255}));

    float const a = half + (1.0f - half) * half;
    EXPECT_NEAR(a, 0.75f, 0.001f);
    float const f = (1.0f - half) * half;
    float const settled[3] = {200.0f, 100.0f, 0.0f};
    float const dissolved[3] = {0.0f, 50.0f, 250.0f};
    Pixel const p = pixel_bgra(*image, 2, 0);
    EXPECT_EQ(p[3], std::uint8_t(int(a * 255.0f + 0.5f)));
    for (int i = 0; i < 3; ++i) {
        float const c = (settled[i] * f + dissolved[i] * half) * (1.0f / a);
        EXPECT_NEAR(c, (settled[i] * 0.25f + dissolved[i] * 0.5f) / 0.75f, 0.5f);
        EXPECT_EQ(p[2 - i], std::uint8_t(int(std::min(c * a + 0.5f, a * 255.0f + 0.5f)))) << i;
    }
    EXPECT_EQ(updated_box(*image), BoundingBox<int>(0, 0, 7, 3));
}

TEST(FluidRender, OutputIsPremultipliedWhateverThePlanesHold)
{
    PlainEngine e(37, 23);
    auto image = make_image(37, 23);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> amount(-10.0f, 4000.0f), colour(-50.0f, 400.0f);
    std::uniform_int_distribution<int> coin(0, 2);
    for (int k = 0; k < e->GetSize(); ++k) {
        e.View(L::LayerMidA).At<float>(k) = coin(rng) ? amount(rng) : 0.0f;
        e.View(L::LayerDensA).At<float>(k) = coin(rng) ? amount(rng) : 0.0f;
        for (int i = 0; i < 3; ++i) {
            e.View(L::Enum(L::LayerMidR + i)).At<float>(k) = colour(rng);
            e.View(L::Enum(L::LayerDensR + i)).At<float>(k) = colour(rng);
        }
    }
    for (bool water : {false, true}) {
        e.params.showWater = water;
        for (int k = 0; k < e->GetSize(); ++k) {
            e.View(L::LayerMass).At<float>(k) = water ? amount(rng) * 0.001f : 0.0f;
            e.View(L::LayerFlow).At<std::int32_t>(k) = water ? int(amount(rng)) % 300 : 0;
        }
        render_all(e, *image);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                Pixel const p = pixel_bgra(*image, x, y);
                ASSERT_LE(p[0], p[3]) << x << "," << y << " water " << water;
                ASSERT_LE(p[1], p[3]) << x << "," << y;
                ASSERT_LE(p[2], p[3]) << x << "," << y;
            }
    }
}

TEST(FluidRender, WaterView)
{
    PlainEngine e(4, 2);
    auto image = make_image(4, 2);
    e.params.showWater = true;
    // (0, 0) dry paper: transparent. (1, 0): deep water. (2, 0): wet paper.
    e.F(L::LayerMass, 5, 4) = 0.5f;
    e.Flow(6, 4) = 100;
    render_all(e, *image);
    EXPECT_EQ(pixel_bgra(*image, 0, 0), (Pixel{0, 0, 0, 0}));
    // Deep water: g = 255, f = 0, m = 127.5; o = 0 so the view stays clear.
    EXPECT_EQ(pixel_bgra(*image, 1, 0), (Pixel{0, 0, 0, 0}));
    // Wet paper: f = 60, o = 60 / 255.
    int const alpha = int(60.0f / 255.0f * 255.0f + 0.5f);
    float const fa = float(alpha);
    Pixel const p = pixel_bgra(*image, 2, 0);
    EXPECT_EQ(p[3], alpha);
    EXPECT_EQ(p[0], std::uint8_t(int(std::min(255.0f * fa / 255.0f + 0.5f, fa))));
    EXPECT_EQ(p[2], std::uint8_t(int(std::min(195.0f * fa / 255.0f + 0.5f, fa))));
}

TEST(FluidRender, RenderBoxRules)
{
    struct Row { bool update; bool paused; int mode; bool dab; bool drawn; };
    Row const rows[] = {
        {false, false, 0, false, false}, {false, false, 0, true, true},  {false, true, 2, false, false},
        {false, true, 2, true, true},    {false, false, 2, false, true}, {true, false, 0, false, true},
    };
    for (Row const& r : rows) {
        PlainEngine e(30, 20);
        auto image = make_image(30, 20);
        e.F(L::LayerMidA, 15, 12) = 3000.0f;
        e.F(L::LayerMidA, 25, 8) = 3000.0f;
        set_paused(e.params, r.paused);
        e->mProcessBBox = BoundingBox<int>(14, 11, 16, 13);
        e->mDabBBox = r.dab ? BoundingBox<int>(24, 7, 26, 9) : BoundingBox<int>(36, 26, 1, 1);
        e->SetChangedBBox(r.update ? BoundingBox<int>(0, 0, 5, 5) : BoundingBox<int>());
        e->RenderBlend(image.get(), r.mode, static_cast<float*>(e->Layer_GetData(L::LayerMidR, 0)),
                       static_cast<float*>(e->Layer_GetData(L::LayerMidA, 0)), e->GetDensRGBBuffer().Current(),
                       e->GetDensABuffer().Current(), static_cast<std::int32_t*>(e->Layer_GetData(L::LayerFlow, 0)),
                       e->GetMassBuffer().Current());
        EXPECT_EQ(was_updated(*image), r.drawn);
        EXPECT_EQ(e->mDabBBox, BoundingBox<int>(36, 26, 1, 1));
        if (!r.drawn)
            continue;
        bool const processDrawn = r.update || (!r.paused && r.mode != 0);
        EXPECT_EQ(pixel_bgra(*image, 11, 8)[3], processDrawn ? 255 : 0);
        EXPECT_EQ(pixel_bgra(*image, 21, 4)[3], r.dab ? 255 : 0);
        if (r.update) {
            // Clamped to the canvas cells: the box reaching into the border starts at pixel 0.
            EXPECT_EQ(updated_box(*image), BoundingBox<int>(0, 0, 12, 9));
        }
    }
}

namespace {

// Paint as a brush leaves it: water, dissolved and settled pigment over the
// cells of the box, reported as painted.
void paint_cells(PlainEngine& e, BoundingBox<int> const& cells, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int y = cells.y0; y <= cells.y1; ++y) {
        for (int x = cells.x0; x <= cells.x1; ++x) {
            e.F(L::LayerMass, x, y) += 0.2f + 0.6f * unit(rng);
            e.F(L::LayerDensA, x, y) += 1500.0f * unit(rng);
            e.F(L::LayerMidA, x, y) += 400.0f * unit(rng);
            for (int c = 0; c < 3; ++c) {
                e.F(L::Enum(L::LayerDensR + c), x, y) = 255.0f * unit(rng);
                e.F(L::Enum(L::LayerMidR + c), x, y) = 255.0f * unit(rng);
            }
        }
    }
    e->SetChangedBBox(cells);
    e->mDabBBox = cells;
}

} // namespace

TEST(FluidRender, AStepThatDoesNotSimulateRedrawsOnlyThePaintedCellsWithTheSamePixels)
{
    // One engine redraws the changed cells, its twin the whole wet region as
    // it used to; fed the same paint, their pictures must agree after every
    // step, simulated or not.
    constexpr int W = 64, H = 40;
    PlainEngine fast(W, H), whole(W, H);
    whole->SetRenderRegion(FluidEngineCPP::RenderRegion::WholeWetRegion);
    auto fastImage = make_image(W, H);
    auto wholeImage = make_image(W, H);
    int counter = 0;
    auto step = [&](int mode) {
        reset_update(*fastImage);
        reset_update(*wholeImage);
        fast->Update(fastImage.get(), mode, L::LayerNone);
        whole->Update(wholeImage.get(), mode, L::LayerNone);
        ++counter;
        ASSERT_EQ(image_copy(*fastImage), image_copy(*wholeImage)) << "step " << counter;
    };
    auto both_paint = [&](BoundingBox<int> const& cells, unsigned seed) {
        paint_cells(fast, cells, seed);
        paint_cells(whole, cells, seed);
    };
    auto pixels_of = [](BoundingBox<int> const& cells) {
        return BoundingBox<int>(cells.x0 - 4, cells.y0 - 4, cells.x1 - 4, cells.y1 - 4);
    };

    both_paint(BoundingBox<int>(10, 8, 50, 34), 1);
    for (int i = 0; i < 3; ++i)
        step(2);
    ASSERT_TRUE(fast->IsWet());
    ASSERT_EQ(whole->mProcessBBox, fast->mProcessBBox);
    BoundingBox<int> const wet = pixels_of(fast->mProcessBBox.Intersected(BoundingBox<int>(4, 4, W + 3, H + 3)));
    ASSERT_FALSE(wet.IsEmpty());

    std::mt19937 rng(5);
    for (int round = 0; round < 3; ++round) {
        for (int dab = 0; dab < 4; ++dab) {
            int const x = 16 + int(rng() % 26u);
            int const y = 14 + int(rng() % 12u);
            BoundingBox<int> const cells(x, y, x + 4, y + 4);
            both_paint(cells, 100u + unsigned(round * 10 + dab));
            step(0);
            // The painted cells and the ring whose relief they change.
            EXPECT_EQ(updated_box(*fastImage), pixels_of(BoundingBox<int>(x - 1, y - 1, x + 5, y + 5)))
                << "round " << round << " dab " << dab;
            BoundingBox<int> const wholeBox = updated_box(*wholeImage);
            EXPECT_TRUE(wholeBox.Contains(wet.x0, wet.y0) && wholeBox.Contains(wet.x1, wet.y1)) << wholeBox;
        }
        // Nothing painted: nothing drawn.
        step(0);
        EXPECT_FALSE(was_updated(*fastImage));
        // Paused, a painted step still draws only its cells; then the water
        // moves again, and the next redraw covers the whole region.
        set_paused(fast.params, true);
        set_paused(whole.params, true);
        both_paint(BoundingBox<int>(30, 20, 33, 22), 300u + unsigned(round));
        step(2);
        EXPECT_EQ(updated_box(*fastImage), pixels_of(BoundingBox<int>(29, 19, 34, 23)));
        set_paused(fast.params, false);
        set_paused(whole.params, false);
        step(2);
        EXPECT_EQ(updated_box(*fastImage), updated_box(*wholeImage));
    }
    // Painting beyond the wet region after a simulated step.
    both_paint(BoundingBox<int>(52, 30, 60, 38), 999u);
    step(0);
    both_paint(BoundingBox<int>(4, 4, 8, 8), 998u);
    step(0);
    fast->UpdateAll();
    whole->UpdateAll();
    step(0);
}

TEST(FluidRender, PixelColourTruncatesWhereTheRenderingRounds)
{
    float const* t = fluid_opacity_table();
    int amount = 1;
    while (amount < 2999 && t[amount] * 255.0f - std::floor(t[amount] * 255.0f) < 0.5f)
        ++amount;
    ASSERT_LT(amount, 2999);
    PlainEngine e(3, 3);
    auto image = make_image(3, 3);
    e.F(L::LayerMidA, 5, 5) = float(amount);
    set_rgb(e, L::LayerMidR, 1, 1, 255.0f, 128.0f, 0.0f);
    render_all(e, *image);
    unsigned const c = e->GetPixelColor(1, 1);
    unsigned const alpha = c >> 24;
    EXPECT_EQ(alpha, unsigned(int(t[amount] * 255.0f)));
    EXPECT_EQ(pixel_bgra(*image, 1, 1)[3], alpha + 1);
    EXPECT_EQ((c >> 16) & 255u, unsigned(int(std::min(255.0f * float(alpha) * (1.0f / 255.0f) + 0.5f, float(alpha)))));
    EXPECT_EQ(c & 255u, 0u);
    EXPECT_EQ(e->GetPixelColor(0, 0), 0u);
}

namespace {

// A wet sheet with pigment, settled pigment, flow and marks in random places.
void fill_random_sheet(PlainEngine& e, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> mass(0.0f, 1.5f), amount(0.0f, 2500.0f), colour(0.0f, 255.0f);
    std::uniform_int_distribution<int> coin(0, 4);
    for (int cy = 4; cy < e->GetRows() - 4; ++cy)
        for (int cx = 4; cx < e->GetStride() - 4; ++cx) {
            bool const wet = coin(rng) != 0;
            e.F(L::LayerMass, cx, cy) = wet ? mass(rng) : 0.0f;
            e.F(L::LayerDensA, cx, cy) = coin(rng) ? amount(rng) : (coin(rng) ? 5.0f : 0.0f);
            e.F(L::LayerMidA, cx, cy) = coin(rng) ? amount(rng) : 0.0f;
            e.Flow(cx, cy) = coin(rng) * 50;
            for (int i = 0; i < 3; ++i) {
                e.F(L::Enum(L::LayerDensR + i), cx, cy) = colour(rng);
                e.F(L::Enum(L::LayerMidR + i), cx, cy) = colour(rng);
            }
        }
}

struct RunResult
{
    std::vector<std::vector<std::uint8_t>> planes;
    std::vector<std::uint8_t> ratio;
    std::vector<std::uint8_t> image;
    BoundingBox<int> process;
    BoundingBox<int> changed;
    int transports = 0;
};

// What the sheet is stepped under.
struct Conditions
{
    float maxLimitUV = 0.6f;
    float tiltX = 0.0f;
    float tiltY = 0.0f;
    // Starting velocities are drawn from -speed .. speed.
    float speed = 0.0f;
};

RunResult run_steps(int threads, int steps, Conditions const& c)
{
#ifdef _OPENMP
    int const saved = omp_get_max_threads();
    omp_set_num_threads(threads);
#endif
    PlainEngine e(157, 93);
    auto image = make_image(157, 93);
    fill_random_sheet(e, 2024);
    e.params.maxLimitUV = c.maxLimitUV;
    e.params.tiltSpeedX = c.tiltX;
    e.params.tiltSpeedY = c.tiltY;
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> velocity(-c.speed, c.speed);
    for (int k = 0; k < e->GetSize(); ++k) {
        e.View(L::LayerU).At<float>(k) = velocity(rng);
        e.View(L::LayerV).At<float>(k) = velocity(rng);
    }
    e->Update(image.get(), 0, L::LayerNone);
    for (int i = 0; i < steps; ++i) {
        // Mostly full steps, with a dry-only and a render-only pass now and
        // then, and a dry-all near the end.
        int const mode = i % 5 == 4 ? 0 : (i % 5 == 3 ? 1 : 2);
        e.params.dryAllRequest = i == steps - 3;
        if (i % 7 == 3)
            e->mDabBBox = BoundingBox<int>(20 + i, 10, 60 + i, 40);
        e->Update(image.get(), mode, L::LayerNone);
    }
    RunResult r;
    for (int t = 0; t <= 16; ++t)
        r.planes.push_back(plane_bytes(*e, L::Enum(t)));
    float const* ratio = e->GetRatio();
    r.ratio.assign(reinterpret_cast<std::uint8_t const*>(ratio),
                   reinterpret_cast<std::uint8_t const*>(ratio + e->GetSize()));
    r.image = image_copy(*image);
    r.process = e->mProcessBBox;
    r.changed = e->GetChangedBBox();
    auto it = e->GetStatistics().find("#6 AddVectDensity");
    r.transports = it == e->GetStatistics().end() ? 0 : it->second.mCount;
#ifdef _OPENMP
    omp_set_num_threads(saved);
#endif
    return r;
}

void expect_same_for_two_four_and_eight_threads(Conditions const& c)
{
    RunResult const reference = run_steps(1, 50, c);
    // The run must have moved water for the comparison to mean anything.
    EXPECT_FALSE(reference.changed.IsEmpty());
    EXPECT_GE(reference.transports, 25);
    for (int threads : {2, 4, 8}) {
        RunResult const r = run_steps(threads, 50, c);
        for (int t = 0; t <= 16; ++t)
            EXPECT_TRUE(r.planes[t] == reference.planes[t])
                << "plane " << FluidEngine::Layer_GetName(L::Enum(t)) << " with " << threads << " threads";
        EXPECT_TRUE(r.ratio == reference.ratio) << threads << " threads";
        EXPECT_TRUE(r.image == reference.image) << threads << " threads";
        EXPECT_EQ(r.process, reference.process);
        EXPECT_EQ(r.changed, reference.changed);
        EXPECT_EQ(r.transports, reference.transports);
    }
}

} // namespace

TEST(FluidDeterminism, PlanesAreBitIdenticalForOneTwoFourAndEightThreads)
{
    expect_same_for_two_four_and_eight_threads(Conditions{});
}

// Each pass of a plain step runs on the team, half of it, a quarter or one
// thread as the pace finds fastest; on a team of four its first runs on a
// sheet this size try all three choices.
// The planes, the picture and the boxes are those of the whole team.
TEST(FluidDeterminism, PacedPassesOfThePlainEngineGiveTheBitsOfTheWholeTeam)
{
    FluidPace::SetAlwaysTeam(true);
    RunResult const team = run_steps(4, 50, Conditions{});
    FluidPace::SetAlwaysTeam(false);
    RunResult const paced = run_steps(4, 50, Conditions{});
    EXPECT_GE(team.transports, 25);
    for (int t = 0; t <= 16; ++t)
        EXPECT_TRUE(paced.planes[t] == team.planes[t]) << "plane " << FluidEngine::Layer_GetName(L::Enum(t));
    EXPECT_TRUE(paced.ratio == team.ratio);
    EXPECT_TRUE(paced.image == team.image);
    EXPECT_EQ(paced.process, team.process);
    EXPECT_EQ(paced.changed, team.changed);
    EXPECT_EQ(paced.transports, team.transports);
}

// Each form of a pass whose work a cell differs by step is timed on a pace
// of its own; a search that only merges the painted box is not timed.
TEST(FluidDeterminism, EachFormOfAPassHasItsOwnPaceAndASearchThatOnlyMergesIsNotTimed)
{
#ifdef _OPENMP
    int const saved = omp_get_max_threads();
    omp_set_num_threads(4);
#endif
    using E = FluidEngineCPP;
    PlainEngine e(157, 93);
    auto image = make_image(157, 93);
    fill_random_sheet(e, 2024);
    e->Update(image.get(), 0, L::LayerNone);
    auto runs = [&e](E::Pass pass) { return e->GetPace(pass).Recorded(); };
    for (int i = 0; i < 12; ++i)
        e->Update(image.get(), 2, L::LayerNone);
    // Twelve step counters in a row: the full diffusion on every fourth,
    // the split velocity on every third.
    EXPECT_EQ(runs(E::kFullDiffusionPass), 3);
    EXPECT_EQ(runs(E::kDiffusionPass), 9);
    EXPECT_EQ(runs(E::kSplitVelocityPass), 4);
    EXPECT_EQ(runs(E::kVelocityPass), 8);
    int const searches = runs(E::kSearchPass);
    EXPECT_EQ(searches, 12);
    paint_cells(e, BoundingBox<int>(40, 30, 60, 50), 5);
    e->Update(image.get(), 2, L::LayerNone);
    EXPECT_EQ(runs(E::kSearchPass), searches) << "a search that only merged the painted box was timed";
    EXPECT_EQ(runs(E::kTransportPass), 13);
    e->Update(image.get(), 2, L::LayerNone);
    EXPECT_EQ(runs(E::kSearchPass), searches + 1);
#ifdef _OPENMP
    omp_set_num_threads(saved);
#endif
}

TEST(FluidDeterminism, BitIdenticalAtTheLargestVelocityLimitWithAHardTilt)
{
    Conditions c;
    c.maxLimitUV = 4.0f;
    c.tiltX = 0.005f;
    c.tiltY = -0.005f;
    c.speed = 6.0f;
    expect_same_for_two_four_and_eight_threads(c);
}

namespace {

// What one engine is asked at a time in the held-picture runs: a full step
// whose picture may wait, one drawn at once, paint and a step that only
// draws, the catch-up of what waits.
enum class HeldOp
{
    HeldStep,
    Step,
    Paint,
    // The water of the right half gone: the next step processes less than
    // the held box.
    DryRightHalf,
    CatchUp,
};

} // namespace

// A press arriving while the idle sheet steps leaves that step's picture for
// later. One engine holds its pictures when told, its twin draws every step
// at once; the planes stay bit for bit the twin's at every turn, a held step
// draws and reports nothing, paint meanwhile is drawn alone, and once caught
// up (or drawn over by the next step) the picture is the twin's, with every
// pixel that changed reported on the way.
TEST(FluidRender, AHeldPictureLeavesThePlanesAloneAndCatchesUpToThePictureDrawnAtOnce)
{
    using O = HeldOp;
    struct Row
    {
        char const* name;
        std::vector<HeldOp> ops;
    };
    Row const rows[] = {
        {"held, painted twice, caught up", {O::Step, O::HeldStep, O::Paint, O::Paint, O::CatchUp, O::Step}},
        {"held twice before the catch-up", {O::Step, O::HeldStep, O::HeldStep, O::Paint, O::CatchUp}},
        {"held, painted, then drawn over by a full step", {O::Step, O::HeldStep, O::Paint, O::Step}},
        {"held at the first full step, caught up at once", {O::HeldStep, O::CatchUp, O::Paint}},
        {"held, then a full step over half the sheet", {O::Step, O::HeldStep, O::DryRightHalf, O::Step}},
    };
    constexpr int W = 96, H = 64;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        PlainEngine held(W, H), twin(W, H);
        // Flowing fast enough that every step changes the picture.
        for (PlainEngine* e : {&held, &twin}) {
            fill_random_sheet(*e, 31);
            e->params.maxLimitUV = 4.0f;
            std::mt19937 flow(3);
            std::uniform_real_distribution<float> velocity(-3.0f, 3.0f);
            for (int k = 0; k < (*e)->GetSize(); ++k) {
                e->View(L::LayerU).At<float>(k) = velocity(flow);
                e->View(L::LayerV).At<float>(k) = velocity(flow);
            }
        }
        bool hold = false;
        held->SetPictureHold([&hold] { return hold; });
        twin->SetPictureHold([] { return false; });
        auto heldImage = make_image(W, H);
        auto twinImage = make_image(W, H);
        held->Update(heldImage.get(), 0, L::LayerNone);
        twin->Update(twinImage.get(), 0, L::LayerNone);
        // The pixels as last reported: what compositing has shown.
        std::vector<std::uint8_t> shown = image_copy(*heldImage);
        auto take_reported = [&] {
            if (!was_updated(*heldImage))
                return;
            BoundingBox<int> const b = updated_box(*heldImage).Intersected(BoundingBox<int>(0, 0, W - 1, H - 1));
            std::vector<std::uint8_t> const now = image_copy(*heldImage);
            for (int y = b.y0; y <= b.y1; ++y)
                std::memcpy(&shown[4 * (std::size_t(y) * W + b.x0)], &now[4 * (std::size_t(y) * W + b.x0)],
                            4 * std::size_t(b.Width()));
        };

        std::mt19937 rng(11);
        bool heldNow = false;
        for (std::size_t i = 0; i < row.ops.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "op " << i);
            reset_update(*heldImage);
            reset_update(*twinImage);
            std::vector<std::uint8_t> const before = image_copy(*heldImage);
            switch (row.ops[i]) {
            case O::HeldStep:
            case O::Step:
                hold = row.ops[i] == O::HeldStep;
                held->Update(heldImage.get(), 2, L::LayerNone);
                twin->Update(twinImage.get(), 2, L::LayerNone);
                hold = false;
                break;
            case O::Paint: {
                int const x = 10 + int(rng() % 60u), y = 10 + int(rng() % 36u);
                BoundingBox<int> const cells(x, y, x + 5, y + 4);
                unsigned const seed = unsigned(rng());
                paint_cells(held, cells, seed);
                paint_cells(twin, cells, seed);
                held->Update(heldImage.get(), 0, L::LayerNone);
                twin->Update(twinImage.get(), 0, L::LayerNone);
                if (heldNow) {
                    // The painted cells and their ring only, as the twin draws them.
                    EXPECT_EQ(updated_box(*heldImage), BoundingBox<int>(x - 5, y - 5, x + 2, y + 1));
                    for (int py = y - 5; py <= y + 1; ++py)
                        for (int px = x - 5; px <= x + 2; ++px)
                            ASSERT_EQ(pixel_bgra(*heldImage, px, py), pixel_bgra(*twinImage, px, py)) << px << "," << py;
                }
                break;
            }
            case O::DryRightHalf:
                for (PlainEngine* e : {&held, &twin})
                    for (int side = 0; side < 2; ++side)
                        for (int cy = 0; cy < (*e)->GetRows(); ++cy)
                            for (int cx = (*e)->GetStride() / 2; cx < (*e)->GetStride(); ++cx)
                                (*e)->GetMassBuffer().Side(side)[std::size_t(cy) * (*e)->GetStride() + cx] = 0.0f;
                break;
            case O::CatchUp:
                held->CatchUpPicture(heldImage.get());
                break;
            }
            take_reported();
            for (int t = 0; t <= 16; ++t)
                ASSERT_TRUE(plane_bytes(*held, L::Enum(t)) == plane_bytes(*twin, L::Enum(t)))
                    << "plane " << FluidEngine::Layer_GetName(L::Enum(t));
            EXPECT_EQ(held->mProcessBBox, twin->mProcessBBox);
            if (row.ops[i] == O::HeldStep) {
                EXPECT_FALSE(was_updated(*heldImage));
                EXPECT_TRUE(image_copy(*heldImage) == before);
                EXPECT_TRUE(held->IsPictureHeld());
                // A step that moved the water: the twin's picture changed.
                EXPECT_FALSE(image_copy(*twinImage) == before);
            }
            heldNow = held->IsPictureHeld();
            if (!heldNow) {
                EXPECT_TRUE(image_copy(*heldImage) == image_copy(*twinImage));
                EXPECT_TRUE(shown == image_copy(*twinImage));
            }
        }
        EXPECT_FALSE(heldNow);
    }
}

// A full step nobody painted into reports only the pixels whose picture or
// shown amount changed, and every one of them: the cells whose settled plus
// dissolved amount changed, with the ring of their relief, lie inside what
// it reports, for pigment in a patch, in lone cells along a row and at both
// ends of a wide row. Water lies everywhere, pigment only in the spots.
TEST(FluidRender, AFullStepReportsEveryCellWhoseShownAmountChanged)
{
    constexpr int W = 230, H = 24;
    struct Spots
    {
        char const* name;
        bool (*holds)(int x, int y);
    } const cases[] = {
        {"a patch", [](int x, int y) { return x >= 40 && x < 110 && y >= 6 && y < 12; }},
        {"lone cells", [](int x, int y) { return y == 16 && x % 37 == 5; }},
        {"both ends of a row", [](int x, int y) { return y == 20 && (x < 3 || x >= W - 3); }},
    };
    for (Spots const& c : cases) {
        SCOPED_TRACE(c.name);
        PlainEngine e(W, H);
        auto image = make_image(W, H);
        std::mt19937 rng(17);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        int const stride = e->GetStride();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int const cx = x + 4, cy = y + 4;
                e.F(L::LayerMass, cx, cy) = 0.6f;
                if (c.holds(x, y)) {
                    e.F(L::LayerDensA, cx, cy) = 200.0f + 800.0f * unit(rng);
                    set_rgb(e, L::LayerDensR, x, y, 255.0f * unit(rng), 255.0f * unit(rng), 255.0f * unit(rng));
                }
            }
        e->mProcessBBox = e->GetBBox();
        render_all(e, *image);
        auto totals = [&] {
            float const* const densA = e->GetDensABuffer().Current();
            float const* const midA = static_cast<float*>(e->Layer_GetData(L::LayerMidA, 0));
            std::vector<std::uint32_t> t(std::size_t(e->GetSize()));
            for (std::size_t k = 0; k < t.size(); ++k) {
                float const v = densA[k] + midA[k];
                std::memcpy(&t[k], &v, sizeof v);
            }
            return t;
        };
        BoundingBox<int> const imageCells(4, 4, W + 3, H + 3);
        int reported = 0;
        for (int step = 0; step < 8; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            std::vector<std::uint32_t> const before = totals();
            reset_update(*image);
            e->Update(image.get(), 2, L::LayerNone);
            std::vector<std::uint32_t> const after = totals();
            BoundingBox<int> want;
            for (int k = 0; k < e->GetSize(); ++k) {
                int const cx = k % stride, cy = k / stride;
                if (before[std::size_t(k)] != after[std::size_t(k)] && imageCells.Contains(cx, cy)) {
                    want.Add(cx - 1, cy - 1);
                    want.Add(cx + 1, cy + 1);
                }
            }
            want = want.Intersected(imageCells);
            if (want.IsEmpty())
                continue;
            ++reported;
            ASSERT_TRUE(was_updated(*image));
            BoundingBox<int> const got = updated_box(*image);
            BoundingBox<int> const pixels(want.x0 - 4, want.y0 - 4, want.x1 - 4, want.y1 - 4);
            EXPECT_TRUE(got.Contains(pixels.x0, pixels.y0) && got.Contains(pixels.x1, pixels.y1))
                << "reported " << got << ", changed " << pixels;
            // Far from the pigment nothing changed, and nothing is reported.
            EXPECT_FALSE(got == BoundingBox<int>(0, 0, W - 1, H - 1)) << got;
        }
        EXPECT_GT(reported, 0);
    }
}
