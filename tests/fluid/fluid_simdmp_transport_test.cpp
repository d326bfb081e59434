#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "simd_sheet.h"

namespace {

using L = FluidEngine_LayerType;
using CellLoop = FluidEngineSimdMP::CellLoop;

using Loop = CellLoopChoice;

float* plane(SimdSheet& s, L::Enum type)
{
    return s->Plane(type);
}

// Every plane, border and padding included, with values that reach every
// branch of the transport and the rendering: velocities that leave the
// canvas (a few not numbers), dry cells, pigment past the end of the table,
// stale work planes and scratch planes, and a mark on most cells.
void fill_random(SimdSheet& s, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::size_t const n = std::size_t(s->GetSize());
    auto fill = [&](float* p, float lo, float hi, float zeroShare) {
        for (std::size_t i = 0; i < n; ++i)
            p[i] = unit(rng) < zeroShare ? 0.0f : lo + (hi - lo) * unit(rng);
    };
    fill(plane(s, L::LayerU), -2.5f, 2.5f, 0.1f);
    fill(plane(s, L::LayerV), -2.5f, 2.5f, 0.1f);
    for (int k = 0; k < 3; ++k)
        plane(s, L::LayerU)[rng() % n] = std::numeric_limits<float>::quiet_NaN();
    fill(plane(s, L::LayerFlow), 0.0f, 1.0f, 0.3f);
    fill(plane(s, L::LayerMass), 0.0f, 4.0f, 0.2f);
    for (L::Enum t : {L::LayerDensR, L::LayerDensG, L::LayerDensB, L::LayerMidR, L::LayerMidG, L::LayerMidB})
        fill(plane(s, t), 0.0f, 255.0f, 0.0f);
    fill(plane(s, L::LayerDensA), -5.0f, 3500.0f, 0.2f);
    fill(plane(s, L::LayerMidA), -5.0f, 3500.0f, 0.2f);
    fill(plane(s, L::LayerTemp1), -1.0f, 3.0f, 0.2f);
    fill(plane(s, L::LayerTemp2), -1.0f, 3.0f, 0.2f);
    fill(plane(s, L::LayerPaper), -1500.0f, 300.0f, 0.3f);
    for (int i = 1; i <= FluidEngineSimdMP::kWorkPlanes; ++i)
        fill(s->Work(i), -50.0f, 300.0f, 0.0f);
    std::int32_t* marks = s->GetChangeMap();
    for (std::size_t i = 0; i < n; ++i)
        marks[i] = unit(rng) < 0.8f ? 1 : 0;
    std::uint8_t* pixels = image_bytes_of(*s.image);
    for (int i = 0; i < 4 * s.image->mCount; ++i)
        pixels[i] = std::uint8_t(rng());
    s.params.plasterLimit = 300.0f;
    s.params.plasterBlendSpeed = 0.002f;
    s.params.plasterShiness = 0.3f;
    s.params.plasterLightCap = 120.0f;
}

// A box inside the canvas that starts and ends off the vector blocks.
BoundingBox<int> inner_box(SimdSheet& s, unsigned seed)
{
    std::mt19937 rng(seed);
    BoundingBox<int> const c = s->GetCanvasBBox();
    int const x0 = c.x0 + int(rng() % unsigned(c.Width()));
    int const y0 = c.y0 + int(rng() % unsigned(c.Height()));
    int const x1 = x0 + int(rng() % unsigned(c.x1 - x0 + 1));
    int const y1 = y0 + int(rng() % unsigned(c.y1 - y0 + 1));
    return BoundingBox<int>(x0, y0, x1, y1);
}

// Puts back every plane simd_state took.
void restore_state(FluidEngineSimdMP& e, std::vector<std::uint32_t> const& state)
{
    std::size_t const n = std::size_t(e.GetSize());
    std::size_t at = 0;
    auto put = [&](void* p) {
        if (!p)
            return;
        ASSERT_LE(at + n, state.size());
        std::memcpy(p, state.data() + at, n * 4);
        at += n;
    };
    for (int t = 0; t <= L::LayerPaper; ++t)
        put(e.Layer_GetData(L::Enum(t), 0));
    for (int i = 1; i <= FluidEngineSimdMP::kWorkPlanes; ++i)
        put(e.Work(i));
    ASSERT_EQ(at, state.size());
}

double plane_sum(SimdSheet& s, L::Enum type)
{
    double sum = 0.0;
    float const* p = plane(s, type);
    for (int i = 0; i < s->GetSize(); ++i)
        sum += p[i];
    return sum;
}

std::int64_t statistics_count(FluidEngineSimdMP& e, std::string const& key)
{
    auto const it = e.GetStatistics().find(key);
    return it == e.GetStatistics().end() ? -1 : it->second.mCount;
}

} // namespace

// -- Density transport

TEST(FluidSimdMPTransport, ZeroVelocityLeavesWaterAndPigmentAsTheyAre)
{
    for (Loop const& l : every_cell_loop()) {
        SCOPED_TRACE(l.Name());
        SimdSheet s(37, 21);
        fill_random(s, 7);
        s->SetCellLoop(l.loop, l.set);
        std::fill(plane(s, L::LayerU), plane(s, L::LayerU) + s->GetSize(), 0.0f);
        std::fill(plane(s, L::LayerV), plane(s, L::LayerV) + s->GetSize(), 0.0f);
        // Pigment amounts stay finite positive or zero: a cell drawing only
        // on itself gets back what it holds.
        for (L::Enum t : {L::LayerDensA, L::LayerMidA})
            for (int i = 0; i < s->GetSize(); ++i)
                plane(s, t)[i] = std::max(plane(s, t)[i], 0.0f);
        s->mProcessBBox = s->GetCanvasBBox();
        std::vector<std::uint32_t> const start = simd_state(*s);

        s->AddVectDensity_Impl<1>();
        s->AddVectDensity_Impl<2>();
        s->AddVectDensity_Impl<3>();

        for (int y = 0; y < 21; ++y) {
            for (int x = 0; x < 37; ++x) {
                std::int64_t const c = s.Cell(x, y);
                auto was = [&](L::Enum t) {
                    float v;
                    std::memcpy(&v, &start[std::size_t(t) * std::size_t(s->GetSize()) + std::size_t(c)], 4);
                    return v;
                };
                ASSERT_EQ(s.F(L::LayerMass, x, y), was(L::LayerMass)) << x << "," << y;
                ASSERT_EQ(s.F(L::LayerDensA, x, y), was(L::LayerDensA)) << x << "," << y;
                for (L::Enum t : {L::LayerDensR, L::LayerDensG, L::LayerDensB})
                    ASSERT_NEAR(s.F(t, x, y), was(t), 1e-4) << x << "," << y;
            }
        }
    }
}

TEST(FluidSimdMPTransport, MassAndCarriedPigmentAreConserved)
{
    int const w = 48;
    int const h = 40;
    for (Loop const& l : every_cell_loop()) {
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(l.Name() + " seed " + std::to_string(seed));
            SimdSheet s(w, h);
            s->SetCellLoop(l.loop, l.set);
            std::mt19937 rng(seed);
            std::uniform_real_distribution<float> speed(-0.95f, 0.95f);
            std::uniform_real_distribution<float> amount(0.0f, 5.0f);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    s.Mark(x, y) = 1;
                    s.F(L::LayerU, x, y) = speed(rng);
                    s.F(L::LayerV, x, y) = speed(rng);
                    // Water and pigment stay three cells clear of the frame.
                    if (x >= 3 && x < w - 3 && y >= 3 && y < h - 3) {
                        s.F(L::LayerMass, x, y) = amount(rng);
                        s.F(L::LayerDensA, x, y) = 100.0f * amount(rng);
                        s.F(L::LayerDensR, x, y) = 50.0f * amount(rng);
                    }
                }
            }
            s->mProcessBBox = s->GetCanvasBBox();
            double const mass = plane_sum(s, L::LayerMass);
            double const pigment = plane_sum(s, L::LayerDensA);
            std::vector<float> const massBefore(plane(s, L::LayerMass), plane(s, L::LayerMass) + s->GetSize());

            s->AddVectDensity();

            EXPECT_NEAR(plane_sum(s, L::LayerMass), mass, 1e-6 * mass);
            EXPECT_NEAR(plane_sum(s, L::LayerDensA), pigment, 1e-6 * pigment);
            EXPECT_NE(std::vector<float>(plane(s, L::LayerMass), plane(s, L::LayerMass) + s->GetSize()), massBefore);
        }
    }
}

TEST(FluidSimdMPTransport, DepartureOutsideTheCanvasKeepsTheCellsValues)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int x, y;
        float u, v;
    };
    // Canvas 20 x 12.
    Case const cases[] = {
        {0, 5, 0.5f, 0.0f},   {2, 5, 3.0f, 0.0f},    {19, 5, -1.0f, 0.0f}, {5, 0, 0.0f, 0.5f},
        {5, 11, 0.0f, -1.0f}, {5, 5, 0.0f, 20.0f},   {5, 5, nan, 0.0f},    {5, 5, 0.0f, nan},
        {5, 5, 1e30f, 0.0f},  {5, 5, -1e30f, 1e30f},
    };
    for (Loop const& l : every_cell_loop()) {
        for (Case const& k : cases) {
            SCOPED_TRACE(l.Name() + " at " + std::to_string(k.x) + "," + std::to_string(k.y) + " velocity " +
                         std::to_string(k.u) + "," + std::to_string(k.v));
            SimdSheet s(20, 12);
            s->SetCellLoop(l.loop, l.set);
            s.Mark(k.x, k.y) = 1;
            s.F(L::LayerU, k.x, k.y) = k.u;
            s.F(L::LayerV, k.x, k.y) = k.v;
            float const values[] = {2.5f, 11.0f, 22.0f, 33.0f, 7.0f};
            L::Enum const types[] = {L::LayerMass, L::LayerDensR, L::LayerDensG, L::LayerDensB, L::LayerDensA};
            for (int i = 0; i < 5; ++i)
                s.F(types[i], k.x, k.y) = values[i];
            s->mProcessBBox = s->GetCanvasBBox();

            s->AddVectDensity_Impl<1>();
            s->AddVectDensity_Impl<2>();
            s->AddVectDensity_Impl<3>();

            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(s.F(types[i], k.x, k.y), values[i]) << L::Enum(types[i]);
        }
    }
}

TEST(FluidSimdMPTransport, CellNobodyDrawsOnKeepsItsOwnAndAddsWhatItDraws)
{
    for (Loop const& l : every_cell_loop()) {
        SCOPED_TRACE(l.Name());
        SimdSheet s(30, 20);
        s->SetCellLoop(l.loop, l.set);
        // a draws all it takes from b one cell to its left; b draws on itself.
        int const ax = 10, bx = 9, y = 8;
        float const massA = 3.0f, massB = 2.0f, pigA = 40.0f, pigB = 24.0f, redB = 200.0f;
        s.Mark(ax, y) = 1;
        s.Mark(bx, y) = 1;
        s.F(L::LayerU, ax, y) = 1.0f;
        s.F(L::LayerMass, ax, y) = massA;
        s.F(L::LayerMass, bx, y) = massB;
        s.F(L::LayerDensA, ax, y) = pigA;
        s.F(L::LayerDensA, bx, y) = pigB;
        s.F(L::LayerDensR, ax, y) = 10.0f;
        s.F(L::LayerDensR, bx, y) = redB;
        s->mProcessBBox = s->GetCanvasBBox();

        s->AddVectDensity();

        // Two points draw on b with weight 1 each: each takes half of it.
        EXPECT_FLOAT_EQ(s.F(L::LayerMass, ax, y), massA + massB / 2);
        EXPECT_FLOAT_EQ(s.F(L::LayerMass, bx, y), massB / 2);
        EXPECT_FLOAT_EQ(s.F(L::LayerDensA, ax, y), pigA + pigB / 2);
        EXPECT_FLOAT_EQ(s.F(L::LayerDensA, bx, y), pigB / 2);
        EXPECT_FLOAT_EQ(s.F(L::LayerDensR, ax, y), redB);
    }
}

TEST(FluidSimdMPTransport, FirstAndLastCanvasRowsEndWithoutWaterOrPigmentAndWet)
{
    for (int w : {15, 31, 40}) {
        SCOPED_TRACE("width " + std::to_string(w));
        SimdSheet s(w, 9);
        fill_random(s, 11);
        s->mProcessBBox = s->GetCanvasBBox();

        s->AddVectDensity();

        for (int y : {0, 8}) {
            for (int x = 0; x < w; ++x) {
                for (L::Enum t : {L::LayerMass, L::LayerDensR, L::LayerDensG, L::LayerDensB, L::LayerDensA, L::LayerMidR,
                                  L::LayerMidG, L::LayerMidB, L::LayerMidA})
                    ASSERT_EQ(s.F(t, x, y), 0.0f) << x << "," << y << " plane " << t;
                ASSERT_EQ(s.F(L::LayerFlow, x, y), 1.0f) << x << "," << y;
            }
        }
    }
}

TEST(FluidSimdMPTransport, FrameStaysInsideItsRowWhenWidthModSixteenIsFifteen)
{
    struct Case
    {
        int w, h;
    };
    // Rows split on teams of one, of a few, and of more threads than rows.
    for (Case const k : {Case{15, 4}, Case{31, 6}, Case{1, 3}, Case{16, 5}, Case{100, 7}, Case{20, 1}, Case{47, 30}}) {
        for (int team : {1, 3, 8}) {
            SCOPED_TRACE("size " + std::to_string(k.w) + "x" + std::to_string(k.h) + ", " + std::to_string(team) +
                         " threads");
            SimdSheet s(k.w, k.h);
            float* p = plane(s, L::LayerMass);
            int const stride = s->GetStride();
            std::fill(p, p + s->GetSize(), 7.0f);

            with_threads(team, [&] { s->SetBoundaryFrame(p, 2.0f); });

            for (int y = 0; y < k.h + 2; ++y) {
                bool const edgeRow = y <= 1 || y >= k.h;
                for (int x = 0; x < stride; ++x) {
                    bool const column = x == 14 || x == 15 || x == k.w + 16 || x == k.w + 17;
                    bool const frame = column || (edgeRow && x >= 14 && x <= k.w + 17);
                    ASSERT_EQ(p[std::int64_t(y) * stride + x], frame ? 2.0f : 7.0f) << x << "," << y;
                }
            }
        }
    }
}

TEST(FluidSimdMPTransport, OneAndFourThreadsGiveTheSameBits)
{
    for (Loop const& l : every_cell_loop()) {
        SCOPED_TRACE(l.Name());
        std::vector<std::uint32_t> states[2];
        std::vector<std::uint8_t> images[2];
        int const threads[2] = {1, 4};
        for (int i = 0; i < 2; ++i) {
            SimdSheet s(100, 57);
            fill_random(s, 21);
            s->SetCellLoop(l.loop, l.set);
            s->mProcessBBox = inner_box(s, 5);
            with_threads(threads[i], [&] {
                s->AddVectDensity();
                s->mProcessBBox = s->GetCanvasBBox();
                s->AddVectDensity();
                s->RenderBlend(s.image.get());
            });
            states[i] = simd_state(*s);
            images[i] = image_copy(*s.image);
        }
        EXPECT_TRUE(states[0] == states[1]);
        EXPECT_TRUE(images[0] == images[1]);
    }
}

TEST(FluidSimdMPTransport, BlockedLoopsGiveTheBitsOfTheCellLoop)
{
    struct Render
    {
        bool plaster;
        float smoothing;
        bool showWater;
    };
    Render const renders[] = {{false, 0.0f, false}, {true, 0.0f, true}, {true, 0.35f, false}, {true, 1.0f, true}};
    std::vector<Loop> const loops = every_cell_loop();
    for (int w : {1, 15, 17, 33, 100}) {
        for (int r = 0; r < 4; ++r) {
            for (bool whole : {true, false}) {
                unsigned const seed = unsigned(w * 10 + r);
                auto run = [&](Loop const& l, std::vector<std::uint32_t>& state, std::vector<std::uint8_t>& pixels) {
                    SimdSheet s(w, 23);
                    fill_random(s, seed);
                    s.params.plaster = renders[r].plaster;
                    s.params.reliefSmoothing = renders[r].smoothing;
                    s.params.showWater = renders[r].showWater;
                    s->SetCellLoop(l.loop, l.set);
                    s->mProcessBBox = whole ? s->GetCanvasBBox() : inner_box(s, seed);
                    s->AddVectDensity();
                    s->RenderBlend(s.image.get());
                    state = simd_state(*s);
                    pixels = image_copy(*s.image);
                    s->DrawPaper(s.image.get());
                    std::vector<std::uint8_t> const paper = image_copy(*s.image);
                    pixels.insert(pixels.end(), paper.begin(), paper.end());
                };
                std::vector<std::uint32_t> refState;
                std::vector<std::uint8_t> refPixels;
                run(loops[0], refState, refPixels);
                for (std::size_t i = 1; i < loops.size(); ++i) {
                    SCOPED_TRACE(loops[i].Name() + " width " + std::to_string(w) + " render " + std::to_string(r) +
                                 (whole ? " whole canvas" : " inner box"));
                    std::vector<std::uint32_t> state;
                    std::vector<std::uint8_t> pixels;
                    run(loops[i], state, pixels);
                    ASSERT_EQ(state.size(), refState.size());
                    for (std::size_t k = 0; k < state.size(); ++k)
                        ASSERT_EQ(state[k], refState[k]) << "plane " << k / std::size_t(refState.size() / 21)
                                                         << " element " << k % std::size_t(refState.size() / 21);
                    ASSERT_TRUE(pixels == refPixels);
                }
            }
        }
    }
}

TEST(FluidSimdMPTransport, RatioSumsOnAnyTeamAreTheSerialSums)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    // Vertical displacements up to `reach` rows (velocity times force),
    // exactly +-reach in some cells, in both directions across every block
    // boundary; then the special values given, each in a few cells.
    // Each blocked loop gathers the sums per corner cell from a window as
    // wide as the displacements need, or scatters them: the engine's choice,
    // always the scatter, and the gathering form wherever the window allows.
    struct Case
    {
        char const* name;
        float reach;
        float force;
        std::vector<float> specialU;
        std::vector<float> specialV;
        float across = 2.0f; // horizontal velocity up to this
    };
    Case const cases[] = {
        {"no vertical motion", 0.0f, 1.0f, {}, {}},
        {"reach 1", 1.0f, 1.0f, {}, {}},
        {"reach 2", 2.0f, 1.0f, {}, {}},
        {"reach 5", 5.0f, 1.0f, {}, {}},
        {"reach 2 at force 0.5", 2.0f, 0.5f, {}, {}},
        {"not a number and huge sideways", 2.0f, 1.0f, {nan, 1e30f, -1e30f, inf, -inf}, {nan}},
        {"huge vertical", 1.0f, 1.0f, {}, {1e30f, -1e30f, 300.0f}},
        {"infinite vertical", 1.0f, 1.0f, {}, {inf, -inf}},
        {"no motion", 0.0f, 1.0f, {}, {}, 0.0f},
        {"below half a cell", 0.49f, 1.0f, {}, {}, 0.49f},
        {"below half a cell at force 0.5", 0.49f, 0.5f, {}, {}, 0.98f},
        {"below half a cell, not a number", 0.3f, 1.0f, {nan}, {nan}, 0.3f},
        {"below a cell", 0.99f, 1.0f, {}, {}, 0.99f},
        {"a cell both ways", 1.0f, 1.0f, {}, {}, 1.0f},
        {"below a cell, not a number", 0.7f, 1.0f, {nan}, {nan}, 0.7f},
        {"reach 3 both ways, huge sideways", 3.0f, 1.0f, {1e30f}, {}, 3.0f},
        {"reach 7 both ways", 7.0f, 1.0f, {}, {}, 7.0f},
    };
    int const windows[] = {FluidEngineSimdMP::kDefaultGatherWindow, 0, FluidEngineSimdMP::kMaxGatherWindow};
    int const w = 37;
    int const h = 200;
    // 64 threads: more members than the split has blocks.
    int const threads[] = {2, 3, 4, 7, 8, 13, 64};
    std::vector<Loop> const loops = every_cell_loop();
    for (Case const& k : cases) {
        for (bool whole : {true, false}) {
            SimdSheet s(w, h);
            fill_random(s, 31);
            s.params.force = k.force;
            std::mt19937 rng(77);
            std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
            float const edge = k.reach / k.force;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    unsigned const pick = rng() % 10;
                    s.F(L::LayerV, x, y) = pick == 0 ? edge : pick == 1 ? -edge : edge * unit(rng);
                    s.F(L::LayerU, x, y) = k.across * unit(rng);
                    // A corner drawn on with weight 0 still turns its sum into
                    // not a number here, so every point must reach it.
                    if (rng() % 50 == 0)
                        s.F(L::LayerMass, x, y) = std::numeric_limits<float>::infinity();
                }
            }
            for (std::vector<float> const* specials : {&k.specialU, &k.specialV})
                for (float v : *specials)
                    for (int i = 0; i < 4; ++i)
                        s.F(specials == &k.specialU ? L::LayerU : L::LayerV, int(rng() % w), int(rng() % h)) = v;
            std::vector<std::uint32_t> const start = simd_state(*s);
            auto run = [&](Loop const& l, int team, int window) {
                restore_state(*s, start);
                s->SetCellLoop(l.loop, l.set);
                s->SetGatherWindow(window);
                s->mProcessBBox = whole ? s->GetCanvasBBox() : BoundingBox<int>(19, 8, 46, 181);
                with_threads(team, [&] { s->AddVectDensity_Impl<1>(); });
                return simd_state(*s);
            };
            std::vector<std::uint32_t> const serial = run(loops[0], 1, 0);
            for (std::size_t i = 1; i < loops.size(); ++i) {
                for (int team : threads) {
                    for (int window : windows) {
                        SCOPED_TRACE(std::string(k.name) + ", " + loops[i].Name() + ", " + std::to_string(team) +
                                     " threads, window " + std::to_string(window) +
                                     (whole ? ", whole canvas" : ", inner box"));
                        std::vector<std::uint32_t> const state = run(loops[i], team, window);
                        ASSERT_EQ(state.size(), serial.size());
                        std::size_t const n = serial.size() / 21;
                        for (std::size_t c = 0; c < state.size(); ++c)
                            ASSERT_EQ(state[c], serial[c]) << "plane " << c / n << " element " << c % n;
                    }
                }
            }
        }
    }
}

TEST(FluidSimdMPTransport, GatheredSumsTakeDeparturePointsRoundedOntoTheNextCell)
{
    // From column 256 on, x + 0.99999 rounds to x + 1 as a float: the point
    // of a cell moved by less than a cell then has its corners two cells on,
    // the second with weight 0, which turns an infinite amount of water
    // there into not a number.
    int const w = 400;
    int const h = 6;
    std::vector<Loop> const loops = every_cell_loop();
    for (float dx : {-0.99999f, 0.99999f}) {
        SimdSheet s(w, h);
        fill_random(s, 5);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                s.F(L::LayerU, x, y) = dx;
                s.F(L::LayerV, x, y) = y % 2 ? 0.99999f : -0.5f;
                s.Mark(x, y) = 1;
                if (x % 7 == 0)
                    s.F(L::LayerMass, x, y) = std::numeric_limits<float>::infinity();
            }
        }
        std::vector<std::uint32_t> const start = simd_state(*s);
        auto run = [&](Loop const& l) {
            restore_state(*s, start);
            s->SetCellLoop(l.loop, l.set);
            s->mProcessBBox = s->GetCanvasBBox();
            s->AddVectDensity_Impl<1>();
            return simd_state(*s);
        };
        std::vector<std::uint32_t> const serial = run(loops[0]);
        for (std::size_t i = 1; i < loops.size(); ++i) {
            SCOPED_TRACE(loops[i].Name() + " moving " + std::to_string(dx));
            EXPECT_TRUE(run(loops[i]) == serial);
        }
    }
}

TEST(FluidSimdMPTransport, EveryStageTimedUnderItsKey)
{
    SimdSheet s(24, 16);
    fill_random(s, 3);
    for (int i = 0; i < 4; ++i) {
        s->mProcessBBox = s->GetCanvasBBox();
        s->AddVectDensity();
    }
    int timers = 0;
    for (auto const& entry : s->GetStatistics())
        if (entry.first.rfind("timer_fluid_AddVectDensity_", 0) == 0)
            ++timers;
    EXPECT_EQ(timers, 4);
    for (int stage = 1; stage <= 4; ++stage) {
        std::string const key = "timer_fluid_AddVectDensity_" + std::to_string(stage);
        EXPECT_EQ(statistics_count(*s, key), 4) << key;
        EXPECT_GE(s->GetStatistics().at(key).mMin, 0.0f) << key;
    }
}

// -- Rendering

TEST(FluidSimdMPRender, DrawPaperPaintsOneOpaqueGreyPerPaperValue)
{
    struct Case
    {
        float paper;
        int grey;
    };
    Case const cases[] = {{0.0f, 230}, {0.5f, 230}, {1.0f, 230}, {-128.0f, 205}, {200.0f, 255}, {-2000.0f, 0}};
    for (Loop const& l : every_cell_loop()) {
        for (Case const& k : cases) {
            SCOPED_TRACE(l.Name() + " paper " + std::to_string(k.paper));
            SimdSheet s(21, 5);
            s->SetCellLoop(l.loop, l.set);
            std::fill(plane(s, L::LayerPaper), plane(s, L::LayerPaper) + s->GetSize(), k.paper);

            s->DrawPaper(s.image.get());

            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 21; ++x)
                    ASSERT_EQ(pixel_bgra(*s.image, x, y), (std::array<std::uint8_t, 4>{std::uint8_t(k.grey),
                                                                                      std::uint8_t(k.grey),
                                                                                      std::uint8_t(k.grey), 255}))
                        << x << "," << y;
        }
    }
}

TEST(FluidSimdMPRender, AnyTeamDrawsTheBitsOfOneThread)
{
    // Teams of one, with blocks of one row, with more threads than rows.
    struct Case
    {
        int h;
        int threads;
    };
    Case const cases[] = {{5, 2}, {5, 5}, {5, 8}, {23, 3}, {23, 23}, {23, 40}, {64, 7}};
    struct Render
    {
        bool plaster;
        float smoothing;
    };
    Render const renders[] = {{false, 0.0f}, {true, 1.0f}, {true, 0.35f}};
    std::vector<Loop> const loops = every_cell_loop();
    for (Case const& k : cases) {
        for (Render const& r : renders) {
            auto run = [&](Loop const& l, int team, std::vector<std::uint32_t>& state, std::vector<std::uint8_t>& pixels) {
                SimdSheet s(33, k.h);
                fill_random(s, unsigned(k.h));
                s.params.plaster = r.plaster;
                s.params.reliefSmoothing = r.smoothing;
                s.params.showWater = true;
                s->SetCellLoop(l.loop, l.set);
                s->mProcessBBox = s->GetCanvasBBox();
                std::unique_ptr<Image> paper = make_image(33, k.h);
                with_threads(team, [&] {
                    s->RenderBlend(s.image.get());
                    s->DrawPaper(paper.get());
                });
                state = simd_state(*s);
                pixels = image_copy(*s.image);
                std::vector<std::uint8_t> const grey = image_copy(*paper);
                pixels.insert(pixels.end(), grey.begin(), grey.end());
            };
            std::vector<std::uint32_t> refState;
            std::vector<std::uint8_t> refPixels;
            run(loops[0], 1, refState, refPixels);
            for (Loop const& l : loops) {
                SCOPED_TRACE(l.Name() + ", height " + std::to_string(k.h) + ", " + std::to_string(k.threads) +
                             " threads, plaster " + std::to_string(r.plaster) + " smoothing " +
                             std::to_string(r.smoothing));
                std::vector<std::uint32_t> state;
                std::vector<std::uint8_t> pixels;
                run(l, k.threads, state, pixels);
                EXPECT_TRUE(state == refState);
                EXPECT_TRUE(pixels == refPixels);
            }
        }
    }
}

TEST(FluidSimdMPRender, RenderedCellsAreOpaqueOverATransparentImage)
{
    // Each row: paper, Flow, water shown, then the expected blue, green and red.
    struct Case
    {
        float paper;
        float flow;
        bool showWater;
        int b, g, r;
    };
    Case const cases[] = {
        {0.0f, 0.0f, false, 230, 230, 230}, {1.0f, 0.0f, true, 230, 230, 230},   {0.5f, 0.4f, false, 230, 230, 230},
        {0.0f, 0.4f, true, 255, 255, 230},  {-1000.0f, 0.4f, true, 134, 134, 34}, {-1000.0f, 0.0f, true, 34, 34, 34},
    };
    for (Loop const& l : every_cell_loop()) {
        for (Case const& k : cases) {
            SCOPED_TRACE(l.Name() + " paper " + std::to_string(k.paper) + " flow " + std::to_string(k.flow) +
                         (k.showWater ? " water shown" : ""));
            SimdSheet s(19, 6);
            s->SetCellLoop(l.loop, l.set);
            s.params.plaster = false;
            s.params.showWater = k.showWater;
            std::fill(plane(s, L::LayerPaper), plane(s, L::LayerPaper) + s->GetSize(), k.paper);
            std::fill(plane(s, L::LayerFlow), plane(s, L::LayerFlow) + s->GetSize(), k.flow);
            // A transparent image; the marked cells are drawn, one is not.
            std::fill(image_bytes_of(*s.image), image_bytes_of(*s.image) + 4 * s.image->mCount, 0);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 19; ++x)
                    s.Mark(x, y) = x == 4 && y == 2 ? 0 : 1;
            s->mProcessBBox = s->GetCanvasBBox();

            s->RenderBlend(s.image.get());

            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 19; ++x) {
                    std::array<std::uint8_t, 4> const want =
                        x == 4 && y == 2 ? std::array<std::uint8_t, 4>{0, 0, 0, 0}
                                         : std::array<std::uint8_t, 4>{std::uint8_t(k.b), std::uint8_t(k.g),
                                                                       std::uint8_t(k.r), 255};
                    ASSERT_EQ(pixel_bgra(*s.image, x, y), want) << x << "," << y;
                }
            }
        }
    }
}

TEST(FluidSimdMPRender, PigmentLaysItsColourOverThePaper)
{
    for (Loop const& l : every_cell_loop()) {
        SCOPED_TRACE(l.Name());
        SimdSheet s(18, 4);
        s->SetCellLoop(l.loop, l.set);
        s.params.plaster = false;
        // Settled blue under carried red past the end of the table (full cover).
        s.Mark(3, 1) = 1;
        s.F(L::LayerMidA, 3, 1) = 5000.0f;
        s.F(L::LayerMidB, 3, 1) = 200.0f;
        s.Mark(5, 1) = 1;
        s.F(L::LayerMidA, 5, 1) = 5000.0f;
        s.F(L::LayerMidB, 5, 1) = 200.0f;
        s.F(L::LayerDensA, 5, 1) = 4000.0f;
        s.F(L::LayerDensR, 5, 1) = 250.0f;
        s->mProcessBBox = s->GetCanvasBBox();

        s->RenderBlend(s.image.get());

        // Paper 0: light = 128 / 255 * 100 - 40, about 10.2.
        EXPECT_EQ(pixel_bgra(*s.image, 3, 1), (std::array<std::uint8_t, 4>{190, 10, 10, 255}));
        EXPECT_EQ(pixel_bgra(*s.image, 5, 1), (std::array<std::uint8_t, 4>{10, 10, 255, 255}));
    }
}

TEST(FluidSimdMPRender, MarksAndTemp1ClearedOverTheBoxOnly)
{
    for (Loop const& l : every_cell_loop()) {
        for (bool withImage : {true, false}) {
            SCOPED_TRACE(l.Name() + (withImage ? " with image" : " without image"));
            SimdSheet s(45, 17);
            fill_random(s, 9);
            s->SetCellLoop(l.loop, l.set);
            BoundingBox<int> const box(20, 3, 47, 12);
            s->mProcessBBox = box;
            std::vector<std::uint32_t> const before = simd_state(*s);
            std::vector<std::uint8_t> const pixels = image_copy(*s.image);

            s->RenderBlend(withImage ? s.image.get() : nullptr);

            int const stride = s->GetStride();
            std::int32_t const* marks = s->GetChangeMap();
            float const* temp1 = plane(s, L::LayerTemp1);
            std::size_t const n = std::size_t(s->GetSize());
            for (int y = 0; y < s->GetRows(); ++y) {
                for (int x = 0; x < stride; ++x) {
                    std::size_t const c = std::size_t(y) * stride + x;
                    std::uint32_t t1;
                    std::memcpy(&t1, temp1 + c, 4);
                    if (box.Contains(x, y)) {
                        ASSERT_EQ(marks[c], 0) << x << "," << y;
                        ASSERT_EQ(temp1[c], 0.0f) << x << "," << y;
                    } else {
                        ASSERT_EQ(std::uint32_t(marks[c]), before[L::LayerChangeMap * n + c]) << x << "," << y;
                        ASSERT_EQ(t1, before[L::LayerTemp1 * n + c]) << x << "," << y;
                    }
                }
            }
            if (!withImage)
                EXPECT_TRUE(image_copy(*s.image) == pixels);
            else
                EXPECT_FALSE(image_copy(*s.image) == pixels);
        }
    }
}
