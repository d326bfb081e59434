// The wavefront that runs the in-place passes of the second engine on the
// OpenMP team, and those passes on any number of threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "fluid/fluid_wavefront.h"
#include "simd_sheet.h"

namespace {

using L = FluidEngine_LayerType;
using Loop = FluidEngineSimdMP::CellLoop;

// Sets the team size for the lifetime of the object.
class Threads
{
public:
    explicit Threads(int n)
    {
#ifdef _OPENMP
        mBefore = omp_get_max_threads();
        omp_set_num_threads(n);
#else
        (void)n;
#endif
    }
    ~Threads()
    {
#ifdef _OPENMP
        omp_set_num_threads(mBefore);
#endif
    }
    Threads(Threads const&) = delete;
    Threads& operator=(Threads const&) = delete;

private:
    int mBefore = 1;
};

// What every cell saw of its neighbours when its tile ran, on a grid with a
// margin of `reach` cells around the box.
class OrderProbe
{
public:
    OrderProbe(BoundingBox<int> const& box, int reach)
        : mBox(box), mReach(reach), mX0(box.x0 - reach), mY0(box.y0 - reach), mW(box.x1 - box.x0 + 1 + 2 * reach),
          mH(box.y1 - box.y0 + 1 + 2 * reach), mDone(new std::atomic<int>[std::size_t(mW) * mH])
    {
        for (int i = 0; i < mW * mH; ++i)
            mDone[i].store(0, std::memory_order_relaxed);
    }

    // One cell of the pass: before it, every cell of the box within reach
    // in the rows above must be done, and the cell to its left; after it
    // in row order none within reach in the rows below, nor to its right.
    void Visit(int x, int y)
    {
        for (int dy = -mReach; dy <= mReach; ++dy) {
            for (int dx = -mReach; dx <= mReach; ++dx) {
                int const nx = x + dx;
                int const ny = y + dy;
                if ((dx == 0 && dy == 0) || !mBox.Contains(nx, ny))
                    continue;
                bool const before = dy < 0 || (dy == 0 && dx < 0);
                bool const done = Done(nx, ny) != 0;
                if (done != before)
                    Fail(x, y, nx, ny, before);
            }
        }
        if (mDone[Index(x, y)].fetch_add(1, std::memory_order_relaxed) != 0)
            Fail(x, y, x, y, false);
    }

    // Every cell of the box ran exactly once and nothing outside it.
    bool AllOnce() const
    {
        for (int y = mY0; y < mY0 + mH; ++y)
            for (int x = mX0; x < mX0 + mW; ++x)
                if (Done(x, y) != (mBox.Contains(x, y) ? 1 : 0))
                    return false;
        return true;
    }

    std::string Failures() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFailures.str();
    }
    int FailureCount() const { return mFailureCount.load(); }

private:
    int Index(int x, int y) const { return (y - mY0) * mW + (x - mX0); }
    int Done(int x, int y) const { return mDone[Index(x, y)].load(std::memory_order_relaxed); }

    void Fail(int x, int y, int nx, int ny, bool shouldBeDone)
    {
        if (mFailureCount.fetch_add(1) >= 5)
            return;
        std::lock_guard<std::mutex> lock(mMutex);
        mFailures << "cell (" << x << ", " << y << ") found (" << nx << ", " << ny << ") "
                  << (shouldBeDone ? "not yet done" : "done already") << "; ";
    }

    BoundingBox<int> mBox;
    int mReach;
    int mX0, mY0, mW, mH;
    std::unique_ptr<std::atomic<int>[]> mDone;
    std::atomic<int> mFailureCount{0};
    mutable std::mutex mMutex;
    std::ostringstream mFailures;
};

struct BoxCase
{
    char const* name;
    BoundingBox<int> box;
};

BoxCase const kBoxes[] = {
    {"many tiles and rows", BoundingBox<int>(16, 1, 16 + 99, 1 + 30)},
    {"box off the origin", BoundingBox<int>(23, 7, 23 + 64, 7 + 12)},
    {"narrower than a tile", BoundingBox<int>(40, 3, 44, 3 + 20)},
    {"one row", BoundingBox<int>(16, 5, 16 + 80, 5)},
    {"one column", BoundingBox<int>(30, 2, 30, 2 + 25)},
    {"one cell", BoundingBox<int>(17, 4, 17, 4)},
};

TEST(FluidWavefront, EveryCellSeesItsLeftAndUpperNeighboursDoneAndNoneAfterIt)
{
    for (int threads : {1, 2, 3, 8}) {
        Threads const team(threads);
        for (BoxCase const& c : kBoxes) {
            for (int tile : {1, 3, 16, 64}) {
                SCOPED_TRACE(testing::Message() << c.name << " tile " << tile << " threads " << threads);
                OrderProbe probe(c.box, 1);
                fluid_wavefront::run(c.box, tile, [&](int y, int x0, int x1) {
                    for (int x = x0; x <= x1; ++x)
                        probe.Visit(x, y);
                });
                EXPECT_EQ(probe.FailureCount(), 0) << probe.Failures();
                EXPECT_TRUE(probe.AllOnce());
            }
        }
    }
}

// The marks at the water's edge reach 3 cells around a cell, so two cells
// up to 6 apart touch the same cells: with tiles of 6 columns and more, all
// such pairs keep the row order.
TEST(FluidWavefront, TilesOfSixColumnsKeepTheRowOrderSixCellsAround)
{
    for (int threads : {2, 3, 8}) {
        Threads const team(threads);
        for (BoxCase const& c : kBoxes) {
            for (int tile : {6, 16, 64}) {
                SCOPED_TRACE(testing::Message() << c.name << " tile " << tile << " threads " << threads);
                OrderProbe probe(c.box, 6);
                fluid_wavefront::run(c.box, tile, [&](int y, int x0, int x1) {
                    for (int x = x0; x <= x1; ++x)
                        probe.Visit(x, y);
                });
                EXPECT_EQ(probe.FailureCount(), 0) << probe.Failures();
                EXPECT_TRUE(probe.AllOnce());
            }
        }
    }
}

TEST(FluidWavefront, TilesCoverEachRowLeftToRightAndATeamOfOneRunsRowOrder)
{
    BoundingBox<int> const box(20, 3, 20 + 44, 3 + 9);
    int const tile = 16;
    std::vector<int> const starts{20, 36, 52};
    std::vector<int> const ends{35, 51, 64};
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        Threads const team(threads);
        std::mutex mutex;
        std::vector<std::vector<std::pair<int, int>>> rows(box.Height());
        std::vector<int> order;
        fluid_wavefront::run(box, tile, [&](int y, int x0, int x1) {
            std::lock_guard<std::mutex> lock(mutex);
            rows[y - box.y0].emplace_back(x0, x1);
            order.push_back(y);
        });
        for (auto const& row : rows) {
            ASSERT_EQ(row.size(), starts.size());
            for (std::size_t i = 0; i < row.size(); ++i) {
                EXPECT_EQ(row[i].first, starts[i]);
                EXPECT_EQ(row[i].second, ends[i]);
            }
        }
        if (threads == 1) {
            for (std::size_t i = 1; i < order.size(); ++i)
                EXPECT_LE(order[i - 1], order[i]) << "one thread walks the rows in order";
        }
    }
}

// Each member gathers into its own copy of the state, started from the
// state as it was; the copies join at the end.
TEST(FluidWavefront, MembersGatherIntoCopiesThatJoinTheStartingState)
{
    struct Case
    {
        BoundingBox<int> start;
        BoundingBox<int> expected;
    };
    BoundingBox<int> const box(16, 2, 16 + 70, 2 + 17);
    Case const cases[] = {
        {BoundingBox<int>(), box},
        {BoundingBox<int>(100, 40, 1, 1), BoundingBox<int>(16, 2, 86, 19)},
        {BoundingBox<int>(5, 30, 8, 31), BoundingBox<int>(5, 2, 86, 31)},
    };
    for (int threads : {1, 2, 3, 8}) {
        Threads const team(threads);
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << c.start << " threads " << threads);
            BoundingBox<int> grown = c.start;
            std::atomic<int> joins{0};
            fluid_wavefront::run(
                box, 16, grown,
                [](BoundingBox<int>& own, int y, int x0, int x1) {
                    own.Add(x0, y);
                    own.Add(x1, y);
                },
                [&](BoundingBox<int>& all, BoundingBox<int> const& own) {
                    ++joins;
                    all.Add(own);
                });
            EXPECT_EQ(grown, c.expected);
            EXPECT_LE(joins.load(), threads);
        }
    }
}

// An in-place pass whose every cell mixes the new values to its left and
// above with the old ones to its right and below, in float sums whose bits
// change with any other order. Rows go to members as they come free, so a
// member that stops inside a row (its core taken by another program) holds
// up only the rows below it until it is back: the bits stay those of the
// row-major loop, on boxes whose width is no multiple of the tile.
TEST(FluidWavefront, RowsTakenAsMembersComeFreeGiveTheRowMajorBitsEvenWithAMemberStopped)
{
    struct Case
    {
        char const* name;
        int w, h, tile;
    };
    Case const cases[] = {
        {"tiles left over", 101, 37, 16},
        {"one tile a row", 12, 45, 16},
        {"narrow tiles", 70, 23, 6},
    };
    auto pass = [](std::vector<float>& g, int w, int y, int x0, int x1) {
        auto at = [&](int x, int yy) -> float& { return g[std::size_t(yy + 1) * std::size_t(w + 2) + std::size_t(x + 1)]; };
        for (int x = x0; x <= x1; ++x) {
            float const fresh = ((at(x - 1, y) * 0.3f + at(x - 1, y - 1)) * 0.7f + at(x, y - 1) * 1.1f) * 0.37f
                + at(x + 1, y - 1) * 0.13f;
            float const stale = (at(x + 1, y) * 0.21f + at(x - 1, y + 1) * 0.17f + at(x, y + 1)) * 0.19f
                + at(x + 1, y + 1) * 0.07f;
            at(x, y) = (at(x, y) * 0.5f + fresh) - stale * 0.31f + 1e-3f;
        }
    };
    for (Case const& c : cases) {
        std::vector<float> start(std::size_t(c.w + 2) * std::size_t(c.h + 2));
        std::mt19937 rng(unsigned(c.w * 31 + c.h));
        std::uniform_real_distribution<float> value(-3.0f, 3.0f);
        for (float& v : start)
            v = value(rng);
        std::vector<float> serial = start;
        for (int y = 0; y < c.h; ++y)
            pass(serial, c.w, y, 0, c.w - 1);
        BoundingBox<int> const box(0, 0, c.w - 1, c.h - 1);
        for (int threads : {1, 2, 3, 8}) {
            for (bool stop : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads" << (stop ? ", one stopped" : ""));
                Threads const team(threads);
                std::vector<float> g = start;
                std::atomic<bool> stopped{false};
                std::thread::id const caller = std::this_thread::get_id();
                fluid_wavefront::run(box, c.tile, [&](int y, int x0, int x1) {
                    // A worker, in the middle of a row a third of the way down.
                    bool expected = false;
                    if (stop && y >= c.h / 3 && x0 > 0 && std::this_thread::get_id() != caller
                        && stopped.compare_exchange_strong(expected, true))
                        std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    pass(g, c.w, y, x0, x1);
                });
                EXPECT_EQ(std::memcmp(g.data(), serial.data(), g.size() * sizeof(float)), 0);
            }
        }
    }
}

// Rows taken by a running team as each member comes free: chunks of
// neighbouring rows that touch the same columns keep the row order there;
// elsewhere rows need not wait. Each chunk checks, when it runs, that the
// row above has done those columns and the row below not begun them, where
// both touch them, and that its own row's chunks before it are done. With
// some rows left out, the rows taken are the others, in order.
TEST(FluidWavefront, FollowedRowsKeepTheRowOrderWhereNeighbouringRowsTouchTheSameChunk)
{
    for (int threads : {1, 2, 3, 8}) {
        Threads const team(threads);
        for (BoxCase const& c : kBoxes) {
            for (int width : {1, 3, 16, 64}) {
                for (bool sparse : {false, true}) {
                    for (bool someRows : {false, true}) {
                        SCOPED_TRACE(testing::Message() << c.name << " chunk " << width << " threads " << threads
                                                        << (sparse ? " sparse" : "") << (someRows ? " some rows" : ""));
                        BoundingBox<int> const& box = c.box;
                        int const rows = box.Height();
                        int const chunks = (box.x1 - box.x0) / width + 1;
                        // Rows left out touch nothing.
                        auto const listed = [&](int y) { return !someRows || (y * 7) % 5 != 2; };
                        auto const touchesAt = [&](int y, int t) {
                            return listed(y) && (!sparse || (y * 31 + t * 17) % 3 != 0);
                        };
                        std::vector<std::atomic<int>> state(std::size_t(rows * chunks));
                        auto at = [&](int y, int t) -> std::atomic<int>& {
                            return state[std::size_t((y - box.y0) * chunks + t)];
                        };
                        std::atomic<int> failures{0};
                        auto const touches = [&](int y, int x0, int x1) {
                            int const t = (x0 - box.x0) / width;
                            if (x1 != std::min(x0 + width - 1, box.x1))
                                ++failures;
                            return touchesAt(y, t);
                        };
                        auto const chunk = [&](int y, int x0, int x1) {
                            int const t = (x0 - box.x0) / width;
                            if ((x0 - box.x0) % width != 0 || x1 != std::min(x0 + width - 1, box.x1))
                                ++failures;
                            if (t > 0 && at(y, t - 1).load() != 2)
                                ++failures;
                            if (touchesAt(y, t)) {
                                if (y > box.y0 && touchesAt(y - 1, t) && at(y - 1, t).load() != 2)
                                    ++failures;
                                if (y < box.y1 && touchesAt(y + 1, t) && at(y + 1, t).load() != 0)
                                    ++failures;
                            }
                            if (at(y, t).exchange(1) != 0)
                                ++failures;
                            at(y, t).store(2);
                        };
                        fluid_wavefront::RowProgress progress;
                        progress.Reset(rows);
                        std::atomic<int> next{0};
#pragma omp parallel num_threads(threads)
                        {
                            int y = box.y0 - 1;
                            int index = -1;
                            fluid_wavefront::follow_rows(
                                progress, next, box.y0, box.x0, box.x1, width,
                                [&](int i) {
                                    while (index < i) {
                                        if (++y > box.y1)
                                            return -1;
                                        index += listed(y);
                                    }
                                    return y;
                                },
                                touches, chunk);
                        }
                        EXPECT_EQ(failures.load(), 0);
                        for (int y = box.y0; y <= box.y1; ++y)
                            for (int t = 0; t < chunks; ++t)
                                ASSERT_EQ(at(y, t).load(), listed(y) ? 2 : 0) << "row " << y << " chunk " << t;
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------- the passes on the team

void copy_sheet(SimdSheet& to, SimdSheet& from)
{
    std::size_t const n = std::size_t(from->GetSize()) * 4;
    for (int t = 0; t <= L::LayerPaper; ++t)
        if (float const* plane = from->Plane(L::Enum(t)))
            std::memcpy(to->Plane(L::Enum(t)), plane, n);
    std::memcpy(to->GetChangeMap(), from->GetChangeMap(), n);
    to->mProcessBBox = from->mProcessBBox;
}

// Pigment near the edge count's threshold of 10, patches of water with dry
// paper between them, low Flow, a few stray marks, NaN and negative water.
void edge_sheet(SimdSheet& s, std::mt19937& rng)
{
    FluidEngineSimdMP& e = *s;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float const nearTen[] = {0.0f, 9.0f, 9.999999f, 10.0f, 10.000001f, 10.5f, 11.0f, 40.0f};
    int const w = e.GetWidth();
    int const h = e.GetHeight();
    // Dry holes and strips among the water, so that many cells lie on its edge.
    std::vector<char> wet(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            wet[std::size_t(y) * w + x] = ((x / 5 + y / 3) % 3 != 0) && unit(rng) < 0.85f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float const r = unit(rng);
            float m = wet[std::size_t(y) * w + x] ? 0.05f + 2.0f * unit(rng) : 0.0f;
            if (r < 0.005f)
                m = std::numeric_limits<float>::quiet_NaN();
            else if (r < 0.01f)
                m = -0.5f;
            else if (r < 0.02f)
                m = 1e-9f;
            s.F(L::LayerMass, x, y) = m;
            s.F(L::LayerFlow, x, y) = unit(rng) < 0.6f ? 0.3f * unit(rng) : unit(rng);
            s.F(L::LayerDensA, x, y) = nearTen[rng() % 8] * (unit(rng) < 0.9f ? 1.0f : 30.0f);
            s.F(L::LayerMidA, x, y) = unit(rng) < 0.3f ? 0.0f : nearTen[rng() % 8] * 20.0f * unit(rng);
            for (int i = 0; i < 3; ++i) {
                s.F(L::Enum(L::LayerDensR + i), x, y) = 255.0f * unit(rng);
                s.F(L::Enum(L::LayerMidR + i), x, y) = 255.0f * unit(rng);
            }
            s.F(L::LayerPaper, x, y) = unit(rng);
            s.Mark(x, y) = unit(rng) < 0.05f ? 1 : 0;
        }
    }
}

struct SheetSize
{
    int w, h;
};

SheetSize const kSheets[] = {{1, 9}, {17, 5}, {70, 1}, {250, 41}, {333, 23}};
int const kThreadCounts[] = {1, 2, 4, 7};

void drying_params(FluidParams& p, int variant)
{
    p.evaporate = variant != 1;
    p.dryAllRequest = variant == 2;
    p.drymeEdge = 0.3f;
}

TEST(FluidWavefront, DryingGivesTheSameBitsOnAnyNumberOfThreads)
{
    int trial = 0;
    for (SheetSize const& size : kSheets) {
        for (int variant = 0; variant < 3; ++variant, ++trial) {
            SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " variant " << variant);
            SimdSheet start(size.w, size.h);
            std::mt19937 rng{std::uint32_t(700 + trial)};
            edge_sheet(start, rng);
            // The whole canvas, or a box that starts and ends inside rows.
            start->mProcessBBox = start->GetCanvasBBox();
            if (variant == 1)
                start->mProcessBBox = BoundingBox<int>(16 + size.w / 4, 1 + size.h / 5,
                                                       16 + size.w - 1 - size.w / 5, size.h - size.h / 4);
            SimdSheet reference(size.w, size.h);
            copy_sheet(reference, start);
            drying_params(reference.params, variant);
            reference->SetCellLoop(Loop::Scalar);
            {
                Threads const one(1);
                reference->DryDensity();
            }
            ASSERT_NE(simd_state(*reference), simd_state(*start));
            // The blocked rows of every instruction set against the cell loop
            // on one thread, and both on teams.
            std::vector<CellLoopChoice> loops = every_cell_loop();
            for (int threads : kThreadCounts) {
                for (CellLoopChoice const& loop : loops) {
                    SCOPED_TRACE(testing::Message() << threads << " threads, " << loop.Name());
                    SimdSheet run(size.w, size.h);
                    copy_sheet(run, start);
                    drying_params(run.params, variant);
                    run->SetCellLoop(loop.loop, loop.set);
                    Threads const team(threads);
                    run->DryDensity();
                    EXPECT_TRUE(simd_state(*run) == simd_state(*reference));
                    EXPECT_FALSE(run.params.dryAllRequest);
                }
            }
        }
    }
}

TEST(FluidWavefront, RegionSearchGivesTheReferenceBitsOnAnyNumberOfThreads)
{
    std::vector<InstructionSet> const sets = supported_instruction_sets();
    int trial = 0;
    for (SheetSize const& size : kSheets) {
        for (int variant = 0; variant < 2; ++variant, ++trial) {
            SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " variant " << variant);
            SimdSheet reference(size.w, size.h);
            std::mt19937 rng{std::uint32_t(900 + trial)};
            edge_sheet(reference, rng);
            // The box left by a step, and the box Init leaves.
            if (variant == 0)
                reference->mProcessBBox = BoundingBox<int>(size.w, size.h, 1, 1);
            SimdSheet start(size.w, size.h);
            copy_sheet(start, reference);
            reference->SetCellLoop(Loop::Scalar);
            reference->ComputeBoundingBox();
            ASSERT_NE(simd_state(*reference), simd_state(*start));
            for (InstructionSet set : sets) {
                for (int threads : kThreadCounts) {
                    SCOPED_TRACE(testing::Message() << instruction_set_name(set) << " " << threads << " threads");
                    SimdSheet run(size.w, size.h);
                    copy_sheet(run, start);
                    run->SetCellLoop(Loop::Blocked, set);
                    Threads const team(threads);
                    run->ComputeBoundingBox();
                    EXPECT_EQ(run->mProcessBBox, reference->mProcessBBox);
                    EXPECT_TRUE(simd_state(*run) == simd_state(*reference));
                }
            }
        }
    }
}

// What lies where on a sheet for the region search on a team: water only
// within a rectangle, so that a second search looks at part of the canvas.
enum class SearchWater
{
    Edges,   // patches of water with dry paper between, Flow low at random
    Runs,    // water throughout, low Flow in columns and rows: averaging cells side by side and below each other
    AllLow,  // water throughout, every Flow low: each mean reads the one before it
};

void search_sheet(SimdSheet& s, std::mt19937& rng, SearchWater kind, BoundingBox<int> const& wet)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int y = wet.y0; y <= wet.y1; ++y) {
        for (int x = wet.x0; x <= wet.x1; ++x) {
            float m = 0.05f + 2.0f * unit(rng);
            float f = unit(rng) < 0.5f ? 0.2f * unit(rng) : unit(rng);
            if (kind == SearchWater::Edges && ((x / 4 + y / 3) % 3 == 0 || unit(rng) < 0.1f))
                m = 0.0f;
            if (kind == SearchWater::Runs)
                f = x % 3 == 0 || y % 5 == 0 ? 0.19f * unit(rng) : 0.2f + 0.8f * unit(rng);
            if (kind == SearchWater::AllLow)
                f = 0.199f * unit(rng);
            float const r = unit(rng);
            if (r < 0.005f)
                m = std::numeric_limits<float>::quiet_NaN();
            else if (r < 0.015f)
                m = -0.5f;
            s.F(L::LayerMass, x, y) = m;
            s.F(L::LayerFlow, x, y) = f;
            s.Mark(x, y) = unit(rng) < 0.05f ? 1 : 0;
        }
    }
}

// On a team the search goes in bands of rows, each doing its marks and the
// means that depend on nothing the band above changes, then the means it
// deferred in row order: the cell loop's Flow bits, marks and boxes, on the
// whole canvas and on the part a second search looks at.
TEST(FluidWavefront, RegionSearchInBandsGivesTheCellLoopBitsMarksAndBoxes)
{
    SheetSize const sizes[] = {{150, 200}, {97, 130}, {40, 300}, {333, 60}};
    SearchWater const kinds[] = {SearchWater::Edges, SearchWater::Runs, SearchWater::AllLow};
    std::vector<InstructionSet> const sets = supported_instruction_sets();
    int trial = 0;
    for (SheetSize const& size : sizes) {
        for (SearchWater kind : kinds) {
            SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " kind " << int(kind));
            SimdSheet start(size.w, size.h);
            std::mt19937 rng{std::uint32_t(1300 + trial++)};
            BoundingBox<int> const wet(size.w / 8, size.h / 10, size.w - 1 - size.w / 9, size.h - 1 - size.h / 12);
            search_sheet(start, rng, kind, wet);
            // Two searches as two steps do them: the second looks only
            // around what the first found.
            struct Found
            {
                BoundingBox<int> first, region, second, next;
                std::vector<std::uint32_t> state;
            };
            auto const search = [&](SimdSheet& run) {
                Found f;
                run->mProcessBBox = BoundingBox<int>(size.w, size.h, 1, 1);
                run->ComputeBoundingBox();
                f.first = run->mProcessBBox;
                f.region = run->SearchRegion();
                run->mProcessBBox = BoundingBox<int>(size.w, size.h, 1, 1);
                run->ComputeBoundingBox();
                f.second = run->mProcessBBox;
                f.next = run->SearchRegion();
                f.state = simd_state(*run);
                return f;
            };
            SimdSheet reference(size.w, size.h);
            copy_sheet(reference, start);
            reference->SetCellLoop(Loop::Scalar);
            Found const expected = search(reference);
            ASSERT_NE(expected.state, simd_state(*start));
            EXPECT_NE(expected.region, reference->GetCanvasBBox()) << "the second search looks at part of the canvas";
            for (InstructionSet set : sets) {
                for (int threads : {1, 3, 8}) {
                    SCOPED_TRACE(testing::Message() << instruction_set_name(set) << " " << threads << " threads");
                    SimdSheet run(size.w, size.h);
                    copy_sheet(run, start);
                    run->SetCellLoop(Loop::Blocked, set);
                    Threads const team(threads);
                    Found const got = search(run);
                    EXPECT_EQ(got.first, expected.first);
                    EXPECT_EQ(got.region, expected.region);
                    EXPECT_EQ(got.second, expected.second);
                    EXPECT_EQ(got.next, expected.next);
                    EXPECT_TRUE(got.state == expected.state);
                }
            }
        }
    }
}

} // namespace
