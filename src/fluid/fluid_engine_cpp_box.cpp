#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_parallel_rows.h"

using fluid_cpp::clamped_to;
using fluid_cpp::united;

namespace {

// Columns per share of the edge pass: a share's columns go down the rows
// together, each column in row order. Wide enough that two members never
// write into the same cache line, fixed so that the shares never depend on
// the thread count.
constexpr int kEdgeColumnChunk = 256;
// Rows ahead of the one being walked whose marks are fetched early: a share
// steps a whole row down at a time, further than the processor's own
// prefetch follows.
constexpr int kEdgePrefetchRows = 12;
// Columns the marking of a row takes at a time.
constexpr int kMarkBlock = 1024;

// Marks, in a cleared row, every cell of x0 - 1 .. x1 + 1 beside or at a
// cell of x0 .. x1 whose water and that of its two neighbours add up to
// more than nothing.
void mark_wet_row(float const* m, std::uint8_t* c, int x0, int x1)
{
    std::uint8_t wet[kMarkBlock + 2];
    for (int bx = x0 - 1; bx <= x1 + 1; bx += kMarkBlock) {
        int const be = std::min(bx + kMarkBlock - 1, x1 + 1);
        // wet[i] for column bx - 1 + i.
        int const count = be - bx + 3;
        int const j0 = std::max(bx - 1, x0);
        int const j1 = std::min(be + 1, x1);
        std::memset(wet, 0, std::size_t(count));
        for (int j = j0; j <= j1; ++j)
            wet[j - bx + 1] = m[j - 1] + m[j] + m[j + 1] > 0.0f;
        for (int x = bx; x <= be; ++x)
            c[x] = std::uint8_t(wet[x - bx] | wet[x - bx + 1] | wet[x - bx + 2]);
    }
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
        fluid_parallel_rows(cy0, cy1, [&](int y) {
            std::uint8_t* const c = changeMap + std::size_t(y) * stride;
            std::memset(c + cx0, 0, std::size_t(cx1 - cx0 + 1));
            if (marks && y >= r0 && y <= r1)
                mark_wet_row(mass + std::size_t(y) * stride, c, old.x0, old.x1);
        });
    }

    // Vertical edges. Each column is scanned down the rows in order, reading
    // and writing only that column, so columns are shared out in fixed
    // shares, each going down the rows with all its columns at once, and
    // any number of members gives the result of the serial scan.
    int const e0 = r0 == mInnerBBox.y0 + 1 ? mInnerBBox.y0 - 1 : r0;
    int const e1 = r1 == mInnerBBox.y1 - 1 ? mInnerBBox.y1 + 1 : r1;
    BoundingBox<int> found = start;
    if (e0 <= e1 && old.x0 <= old.x1) {
        int const columns = old.x1 - old.x0 + 1;
        int const shares = (columns + kEdgeColumnChunk - 1) / kEdgeColumnChunk;
        // Each share gives the box of the edges it found, from the inverted
        // bounds on: the union of the shares is the same in any order.
        auto edges = [&](int share) {
            BoundingBox<int> mine = start;
            int const xa = old.x0 + share * kEdgeColumnChunk;
            int const xb = std::min(xa + kEdgeColumnChunk, old.x1 + 1);
            int const width = xb - xa;
            // Whether an edge was found in each column of the share.
            std::uint8_t hit[kEdgeColumnChunk] = {};
            for (int y = e0; y <= e1; ++y) {
                std::uint8_t* __restrict const up = changeMap + std::size_t(y - 1) * stride + xa;
                std::uint8_t* __restrict const here = changeMap + std::size_t(y) * stride + xa;
                std::uint8_t* __restrict const down = changeMap + std::size_t(y + 1) * stride + xa;
                if (y + kEdgePrefetchRows <= e1) {
                    std::uint8_t const* const ahead = down + std::size_t(kEdgePrefetchRows) * stride;
                    for (int i = 0; i < width; i += 64)
                        __builtin_prefetch(ahead + i, 1);
                }
                std::uint8_t any = 0;
                for (int i = 0; i < width; ++i) {
                    std::uint8_t const u = up[i];
                    std::uint8_t const h = here[i];
                    std::uint8_t const d = down[i];
                    int const sum = int(std::int8_t(u)) + int(std::int8_t(h)) + int(std::int8_t(d));
                    std::uint8_t const edge = sum == 1;
                    up[i] = edge ? 2 : u;
                    here[i] = edge ? 2 : h;
                    down[i] = edge && d == 0 ? 2 : d;
                    hit[i] |= edge;
                    any |= edge;
                }
                if (any) {
                    mine.y0 = std::min(mine.y0, y);
                    mine.y1 = std::max(mine.y1, y);
                }
            }
            for (int i = 0; i < width; ++i) {
                if (hit[i]) {
                    mine.x0 = std::min(mine.x0, xa + i);
                    mine.x1 = std::max(mine.x1, xa + i);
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
