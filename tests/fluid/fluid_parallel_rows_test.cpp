#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "fluid/fluid_parallel_rows.h"
#include "fluid_test_support.h"
#include "parameters/bounding_box.h"
#include "parameters/float_mode.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

struct RowRange
{
    int y0;
    int y1;
};

RowRange const kRanges[] = {{0, 0}, {3, 2}, {-4, 9}, {5, 6}, {1, 131}};

} // namespace

TEST(FluidParallelRows, EveryRowOnceForAnyThreadCount)
{
    for (RowRange const r : kRanges) {
        for (int threads : {1, 2, 3, 8}) {
            with_threads(threads, [&] {
                int const rows = std::max(r.y1 - r.y0 + 1, 0);
                std::vector<int> visits(std::size_t(rows) + 2, 0);
                fluid_parallel_rows(r.y0, r.y1, [&](int y) { ++visits[std::size_t(y - r.y0 + 1)]; });
                EXPECT_EQ(visits.front(), 0);
                EXPECT_EQ(visits.back(), 0);
                for (int i = 1; i <= rows; ++i)
                    EXPECT_EQ(visits[std::size_t(i)], 1) << "row " << r.y0 + i - 1 << ", " << threads << " threads";
            });
        }
    }
}

#if defined(__SSE__)
// A thread that keeps denormals (flush-to-zero and denormals-are-zero off)
// asks for rows: those it runs alone must see them flushed, as the team's do.
TEST(FluidParallelRows, RowsRunWithDenormalsFlushedEvenOnTheCallingThreadAlone)
{
    for (int threads : {1, 4}) {
        bool flushedBefore = true;
        std::vector<int> flushed(8, 0);
        std::thread worker([&] {
            _mm_setcsr(_mm_getcsr() & ~0x8040u);
            flushedBefore = is_flush_to_zero_enabled();
#ifdef _OPENMP
            omp_set_num_threads(threads);
#endif
            fluid_parallel_rows(0, 7, [&](int y) { flushed[std::size_t(y)] = is_flush_to_zero_enabled() ? 1 : 0; });
        });
        worker.join();
        EXPECT_FALSE(flushedBefore);
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(flushed[std::size_t(y)], 1) << y << ", " << threads << " threads";
    }
}
#endif

// The largest value and the union of boxes come out the same for any thread
// count; rows giving NaN or only negative values leave 0.
TEST(FluidParallelRows, CombinedValuesDoNotDependOnTheThreadCount)
{
    auto value = [](int y) {
        if (y % 7 == 3)
            return std::numeric_limits<float>::quiet_NaN();
        return y == 90 ? 1000.5f : std::sin(float(y)) * 10.0f;
    };
    auto box = [](int y) {
        BoundingBox<int> b(1000, 1000, -1000, -1000);
        if (y % 11 == 0)
            b = BoundingBox<int>(y, -y, y + 2, y * 2);
        return b;
    };
    auto unite = [](BoundingBox<int> a, BoundingBox<int> const& b) {
        a.x0 = std::min(a.x0, b.x0);
        a.y0 = std::min(a.y0, b.y0);
        a.x1 = std::max(a.x1, b.x1);
        a.y1 = std::max(a.y1, b.y1);
        return a;
    };
    BoundingBox<int> const start(1000, 1000, -1000, -1000);
    float serial = 0.0f;
    for (int y = 0; y < 90; ++y)
        serial = std::max(serial, value(y));
    ASSERT_GT(serial, 9.0f);
    for (int threads : {1, 2, 5, 8}) {
        with_threads(threads, [&] {
            EXPECT_EQ(fluid_parallel_rows_max(0, 120, value), 1000.5f) << threads;
            EXPECT_EQ(fluid_parallel_rows_max(0, 89, value), serial) << threads;
            EXPECT_EQ(fluid_parallel_rows_max(-20, -1, [](int) { return -1.0f; }), 0.0f) << threads;
            EXPECT_EQ(fluid_parallel_rows_max(3, 3, value), 0.0f) << "NaN alone, " << threads;
            EXPECT_EQ(fluid_parallel_rows_max(4, 3, value), 0.0f) << "no rows, " << threads;
            EXPECT_EQ(fluid_parallel_rows_combined(0, 120, start, box, unite), BoundingBox<int>(0, -110, 112, 220))
                << threads;
            EXPECT_EQ(fluid_parallel_rows_combined(1, 10, start, box, unite), start) << threads;
        });
    }
}

// Rows that set cells up to reach rows around them, in bands: every row's
// work once and in order within its band, every cell a row reaches set once,
// by the band that holds it (halo rows bring in what the rows around a band
// set in it), and then() only once every band is done.
TEST(FluidParallelRows, BandsSetOnlyTheirOwnRowsAndHalosBringInTheRowsAround)
{
    struct Case
    {
        int y0, y1, reach;
    };
    Case const cases[] = {{0, 0, 3}, {3, 2, 3}, {1, 47, 3}, {1, 48, 3}, {-5, 300, 3}, {2, 200, 1}, {0, 90, 0}};
    for (Case const& c : cases) {
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << c.y0 << ".." << c.y1 << " reach " << c.reach << ", " << threads
                                            << " threads");
            int const rows = std::max(c.y1 - c.y0 + 1, 0);
            int const span = 2 * c.reach + 1;
            int const first = c.y0 - c.reach;
            int const targets = rows + 2 * c.reach;
            // Per target row and source offset: how often the source set it;
            // per target row: the first row of the band that set it.
            std::vector<std::atomic<int>> sets(std::size_t(std::max(targets, 0) * span));
            std::vector<std::atomic<int>> owner(std::size_t(std::max(targets, 0)));
            for (auto& o : owner)
                o = INT_MIN;
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(rows));
            std::atomic<int> done{0};
            std::atomic<int> thens{0};
            std::atomic<int> failures{0};
            auto set = [&](int y, int lo, int hi) {
                for (int t = std::max(y - c.reach, lo); t <= std::min(y + c.reach, hi); ++t) {
                    if (t < first || t >= first + targets) {
                        ++failures;
                        continue;
                    }
                    ++sets[std::size_t((t - first) * span + (y - t + c.reach))];
                    int expected = INT_MIN;
                    if (!owner[std::size_t(t - first)].compare_exchange_strong(expected, lo) && expected != lo)
                        ++failures;
                }
            };
            struct Own
            {
                int count = 0;
                int last = INT_MIN;
            } state;
            with_threads(threads, [&] {
                fluid_parallel_row_bands(
                    c.y0, c.y1, c.reach, state,
                    [&](Own& own, int y, int lo, int hi, bool seam) {
                        if (y < lo || y > hi || (seam != (y == lo && lo != first)))
                            ++failures;
                        // Within a band, the row before ran just before, on this member.
                        if (!seam && y > c.y0 && own.last != y - 1)
                            ++failures;
                        own.last = y;
                        ++own.count;
                        ++runs[std::size_t(y - c.y0)];
                        set(y, lo, hi);
                        ++done;
                    },
                    [&](int y, int lo, int hi) {
                        if (y < c.y0 || y > c.y1 || (y >= lo && y <= hi))
                            ++failures;
                        set(y, lo, hi);
                    },
                    [&](Own&) {
                        ++thens;
                        if (done.load() != rows)
                            ++failures;
                    },
                    [](Own& all, Own const& own) { all.count += own.count; });
            });
            EXPECT_EQ(failures.load(), 0);
            EXPECT_EQ(state.count, rows);
            EXPECT_GE(thens.load(), rows > 0 ? 1 : 0);
            EXPECT_LE(thens.load(), threads);
            for (int i = 0; i < rows; ++i)
                EXPECT_EQ(runs[std::size_t(i)].load(), 1) << "row " << c.y0 + i;
            for (int t = first; t < first + targets; ++t)
                for (int y = t - c.reach; y <= t + c.reach; ++y)
                    EXPECT_EQ(sets[std::size_t((t - first) * span + (y - t + c.reach))].load(),
                              y >= c.y0 && y <= c.y1 ? 1 : 0)
                        << "row " << y << " setting row " << t;
        }
    }
}
