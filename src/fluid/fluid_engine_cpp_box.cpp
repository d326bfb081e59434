#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_parallel_rows.h"

using fluid_cpp::clamped_to;
using fluid_cpp::united;

namespace {

// Columns per share of the edge pass: wide enough that two threads never
// write into the same cache line.
constexpr int kEdgeColumnChunk = 64;

int thread_count()
{
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

} // namespace

void FluidEngineCPP::ComputeBoundingBox(std::uint8_t* changeMap, float const* mass)
{
    if (!mUpdateBBox.IsEmpty()) {
        mProcessBBox = clamped_to(united(mProcessBBox, mUpdateBBox), mBoundsBBox);
        return;
    }

    mWet = false;
    BoundingBox<int> const old = clamped_to(mProcessBBox, mBoundsBBox);
    BoundingBox<int> const start = InvertedBoundsBBox();
    int const stride = mStride;

    // Clear the marks around the old box.
    int const cy0 = std::max(old.y0 - 1, 0);
    int const cy1 = std::min(old.y1 + 1, mRows - 1);
    int const cx0 = std::max(old.x0 - 1, 0);
    int const cx1 = std::min(old.x1 + 1, stride - 1);
    if (cy0 <= cy1 && cx0 <= cx1) {
        fluid_parallel_rows(cy0, cy1, [&](int y) {
            std::memset(changeMap + std::size_t(y) * stride + cx0, 0, std::size_t(cx1 - cx0 + 1));
        });
    }

    // Mark every cell with water in it or beside it, row by row.
    int const r0 = std::max(old.y0, mInnerBBox.y0 + 1);
    int const r1 = std::min(old.y1, mInnerBBox.y1 - 1);
    if (r0 <= r1 && old.x0 <= old.x1) {
        fluid_parallel_rows(r0, r1, [&](int y) {
            float const* m = mass + std::size_t(y) * stride;
            std::uint8_t* c = changeMap + std::size_t(y) * stride;
            for (int x = old.x0; x <= old.x1; ++x) {
                if (m[x - 1] + m[x] + m[x + 1] > 0.0f) {
                    c[x - 1] = 1;
                    c[x] = 1;
                    c[x + 1] = 1;
                }
            }
        });
    }

    // Vertical edges. Each column is scanned down the rows in order, reading
    // and writing only that column, so columns are shared out between the
    // threads and every thread count gives the result of the serial scan.
    int const e0 = r0 == mInnerBBox.y0 + 1 ? mInnerBBox.y0 - 1 : r0;
    int const e1 = r1 == mInnerBBox.y1 - 1 ? mInnerBBox.y1 + 1 : r1;
    BoundingBox<int> found = start;
    if (e0 <= e1 && old.x0 <= old.x1) {
        int const columns = old.x1 - old.x0 + 1;
        int const shares = std::max(1, std::min(thread_count(), (columns + kEdgeColumnChunk - 1) / kEdgeColumnChunk));
        // Each share gives the box of the edges it found, from the inverted
        // bounds on: the union of the shares is the same in any order.
        auto edges = [&](int share) {
            BoundingBox<int> mine = start;
            int const xa = old.x0 + int(std::int64_t(columns) * share / shares);
            int const xb = old.x0 + int(std::int64_t(columns) * (share + 1) / shares);
            for (int y = e0; y <= e1; ++y) {
                std::uint8_t* up = changeMap + std::size_t(y - 1) * stride;
                std::uint8_t* here = up + stride;
                std::uint8_t* down = here + stride;
                for (int x = xa; x < xb; ++x) {
                    int const sum = int(std::int8_t(up[x])) + int(std::int8_t(here[x])) + int(std::int8_t(down[x]));
                    if (sum == 1) {
                        up[x] = 2;
                        here[x] = 2;
                        if (down[x] == 0)
                            down[x] = 2;
                        mine.x0 = std::min(mine.x0, x);
                        mine.x1 = std::max(mine.x1, x);
                        mine.y0 = std::min(mine.y0, y);
                        mine.y1 = std::max(mine.y1, y);
                    }
                }
            }
            return mine;
        };
        auto unite = [](BoundingBox<int> a, BoundingBox<int> const& b) {
            a.x0 = std::min(a.x0, b.x0);
            a.x1 = std::max(a.x1, b.x1);
            a.y0 = std::min(a.y0, b.y0);
            a.y1 = std::max(a.y1, b.y1);
            return a;
        };
        found = fluid_parallel_rows_combined(0, shares - 1, start, edges, unite);
    }

    if (found.x0 <= found.x1 && found.y0 <= found.y1)
        mWet = true;
    mProcessBBox = clamped_to(BoundingBox<int>(found.x0 - 5, found.y0 - 5, found.x1 + 5, found.y1 + 5), mBoundsBBox);
    if (!mProcessBBox.IsEmpty())
        mChangedBBox = united(mChangedBBox, mProcessBBox);
}
