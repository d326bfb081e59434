#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_parallel_rows.h"

using fluid_cpp::clamped_to;
using fluid_cpp::united;

namespace {

// Columns per share of the edge pass on a team: a share's columns go down
// the rows together, each column in row order. Wide enough that two members
// never write into the same cache line.
constexpr int kEdgeColumnChunk = 256;
// Rows ahead of the one being walked whose marks are fetched early: a share
// steps a whole row down at a time, further than the processor's own
// prefetch follows.
constexpr int kEdgePrefetchRows = 12;

// Columns the edge pass looks at together before walking them one by one.
constexpr int kEdgeRun = 64;

// Writes the marks of cells x0 - 1 .. x1 + 1 of a row: 1 at and beside each
// cell of x0 .. x1 whose water and that of its two neighbours add up to
// more than nothing, 0 elsewhere.
void mark_wet_row(float const* m, std::uint8_t* c, int x0, int x1)
{
    int const n = x1 - x0 + 1;
    thread_local std::vector<std::uint8_t> flags;
    if (flags.size() < std::size_t(n) + 4)
        flags.resize(std::size_t(n) + 4);
    // Two cells of padding on each side, never wet.
    std::uint8_t* const w = flags.data() + 2;
    w[-2] = w[-1] = w[n] = w[n + 1] = 0;
    for (int i = 0; i < n; ++i) {
        int const x = x0 + i;
        w[i] = m[x - 1] + m[x] + m[x + 1] > 0.0f ? 1 : 0;
    }
    for (int i = -1; i <= n; ++i)
        c[x0 + i] = w[i - 1] | w[i] | w[i + 1];
}

// Whether some column of a run may have a sum of one down the three rows;
// sums taken in bytes, so a wrapped sum can say yes for none, never no for one.
bool run_may_have_edge(std::uint8_t const* up, std::uint8_t const* here, std::uint8_t const* down)
{
    std::uint8_t hit = 0;
    for (int i = 0; i < kEdgeRun; ++i)
        hit |= std::uint8_t(std::uint8_t(up[i] + here[i] + down[i]) == 1);
    return hit != 0;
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

    // Clear the marks around the old box and mark every cell with water in
    // it or beside it, row by row.
    int const cy0 = std::max(old.y0 - 1, 0);
    int const cy1 = std::min(old.y1 + 1, mRows - 1);
    int const cx0 = std::max(old.x0 - 1, 0);
    int const cx1 = std::min(old.x1 + 1, stride - 1);
    int const r0 = std::max(old.y0, mInnerBBox.y0 + 1);
    int const r1 = std::min(old.y1, mInnerBBox.y1 - 1);
    bool const marks = r0 <= r1 && old.x0 <= old.x1;
    if (cy0 <= cy1 && cx0 <= cx1) {
        // A marked row writes every mark of x0 - 1 .. x1 + 1 at once, the
        // cleared range inside the bounds.
        bool const whole = cx0 == old.x0 - 1 && cx1 == old.x1 + 1;
        fluid_parallel_rows(cy0, cy1, [&](int y) {
            std::uint8_t* const c = changeMap + std::size_t(y) * stride;
            bool const marked = marks && y >= r0 && y <= r1;
            if (!marked || !whole)
                std::memset(c + cx0, 0, std::size_t(cx1 - cx0 + 1));
            if (marked)
                mark_wet_row(mass + std::size_t(y) * stride, c, old.x0, old.x1);
        });
    }

    // Vertical edges. Each column is scanned down the rows in order, reading
    // and writing only that column, so any split of the columns gives the
    // result of the serial scan. A team takes fixed shares of columns as its
    // members come free; a thread alone walks whole rows, which its
    // prefetch follows better than rows of a share.
    int const e0 = r0 == mInnerBBox.y0 + 1 ? mInnerBBox.y0 - 1 : r0;
    int const e1 = r1 == mInnerBBox.y1 - 1 ? mInnerBBox.y1 + 1 : r1;
    BoundingBox<int> found = start;
    if (e0 <= e1 && old.x0 <= old.x1) {
        int const columns = old.x1 - old.x0 + 1;
        int const shareWidth = fluid_team_size() > 1 ? kEdgeColumnChunk : columns;
        int const shares = (columns + shareWidth - 1) / shareWidth;
        // Each share gives the box of the edges it found, from the inverted
        // bounds on: the union of the shares is the same in any order.
        auto edges = [&](int share) {
            BoundingBox<int> mine = start;
            int const xa = old.x0 + share * shareWidth;
            int const xb = std::min(xa + shareWidth, old.x1 + 1);
            for (int y = e0; y <= e1; ++y) {
                std::uint8_t* const up = changeMap + std::size_t(y - 1) * stride;
                std::uint8_t* const here = up + stride;
                std::uint8_t* const down = here + stride;
                if (shares > 1 && y + kEdgePrefetchRows <= e1) {
                    std::uint8_t const* const ahead = down + std::size_t(kEdgePrefetchRows) * stride;
                    for (int x = xa; x < xb; x += 64)
                        __builtin_prefetch(ahead + x, 1);
                }
                for (int x = xa; x < xb; ++x) {
                    if ((x - xa) % kEdgeRun == 0 && xb - x >= kEdgeRun
                        && !run_may_have_edge(up + x, here + x, down + x)) {
                        x += kEdgeRun - 1;
                        continue;
                    }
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
        found = fluid_parallel_chunks_combined(shares, start, edges, unite);
    }

    if (found.x0 <= found.x1 && found.y0 <= found.y1)
        mWet = true;
    mProcessBBox = clamped_to(BoundingBox<int>(found.x0 - 5, found.y0 - 5, found.x1 + 5, found.y1 + 5), mBoundsBBox);
    if (!mProcessBBox.IsEmpty())
        mChangedBBox = united(mChangedBBox, mProcessBBox);
}
