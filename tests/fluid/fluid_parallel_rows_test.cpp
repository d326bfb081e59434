#include <gtest/gtest.h>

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
