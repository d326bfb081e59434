#pragma once

// The region search over N-cell vectors; included once per instruction set.

#include <climits>
#include <cstdint>
#include <cstring>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_simdmp_vectors.h"
#include "fluid/fluid_simdmp_box_cell.h"

namespace fluid_simdmp {
inline namespace VELLORA_ISA {

template <int N>
struct BoxVectors : CellVectors<N>
{
    using Base = CellVectors<N>;
    using F = typename Base::F;
    using I = typename Base::I;

    // -1 in lane i where bit i is set.
    static I mask_of(unsigned b)
    {
        return -((Base::splat(int(b)) >> Base::iota()) & Base::splat(1));
    }
    static I no_water(F m) { return ~((m < F{} - F{}) | (m > F{} - F{})); }
};

// The lanes of the vector at x that lie within x1, as bits, and all of them.
template <int N>
constexpr unsigned kAllLanes = (1u << N) - 1u;

template <int N>
VELLORA_PIXEL_INLINE unsigned lanes_within(int x, int x1)
{
    return x + N - 1 <= x1 ? kAllLanes<N> : (1u << (x1 - x + 1)) - 1u;
}

// What a vector of cells of the search needs to know about itself.
template <int N>
struct BoxBlock
{
    using V = BoxVectors<N>;
    using F = typename V::F;
    using I = typename V::I;

    F m;
    F f;
    I average;
    I wet;
    // Lanes inside the canvas (bits), those that average among them, and
    // whether a cell of water lies at the water's edge.
    unsigned inside;
    unsigned averageBits;
    bool edge;

    VELLORA_PIXEL_INLINE BoxBlock(float const* mass, float const* flow, int x, int x1, int s)
    {
        inside = lanes_within<N>(x, x1);
        m = V::load(mass + x);
        I const dl = V::no_water(V::load(mass + x - 1));
        I const dr = V::no_water(V::load(mass + x + 1));
        I const du = V::no_water(V::load(mass + x - s));
        I const dd = V::no_water(V::load(mass + x + s));
        // Each mask lane is -1 where it holds: minus their sum counts the dry neighbours.
        I const dry = -(dl + dr + du + dd);
        f = V::load(flow + x);
        average = (f < F{} + 0.2f) & (dry <= I{} + 1);
        wet = m > F{};
        averageBits = V::bits(average) & inside;
        edge = (V::bits(wet & (dry > I{})) & inside) != 0;
    }
};

// The marks and the box of a vector without water at the water's edge:
// water marks only its own cell.
template <int N>
VELLORA_PIXEL_INLINE void box_marks(BoxBlock<N> const& b, std::int32_t* marks, int x, int& rowMin, int& rowMax)
{
    using V = BoxVectors<N>;
    using I = typename V::I;
    using F = typename V::F;
    I const one = I{} + 1;
    I const before = V::load(marks + x);
    unsigned const wetBits = V::bits(b.wet) & b.inside;
    // Stored only where a mark changes: most water is marked already, and a
    // store would write back the whole line.
    if (V::any(b.wet & (before != one)))
        V::store(marks + x, V::sel(b.wet, one, before));
    unsigned const grow = (wetBits | (V::bits((b.m <= F{}) & (before == one)) & b.inside));
    if (grow) {
        rowMin = pixel_math::min_of(rowMin, x + __builtin_ctz(grow));
        rowMax = pixel_math::max_of(rowMax, x + 31 - __builtin_clz(grow));
    }
}

// The means of the lanes in bits of the vector at x, whose old Flow is f,
// in the written order: a cell whose left neighbour averages too reads its
// new Flow, so those go one by one, left to right, after the rest, the new
// Flow of a run carried from cell to cell. The left neighbour of the first
// lane lies in the vector before, stored already.
template <int N>
VELLORA_PIXEL_INLINE void box_means(float* flow, int x, int s, unsigned bits, typename BoxVectors<N>::F f)
{
    using V = BoxVectors<N>;
    using F = typename V::F;
    F const mean = (V::load(flow + x - 1) + V::load(flow + x + 1) + V::load(flow + x - s) + V::load(flow + x + s))
                   * (F{} + 0.25f);
    V::store(flow + x, V::sel(V::mask_of(bits), mean, f));
    unsigned const runs = bits & (bits << 1);
    if (runs == 0)
        return;
    float old[N + 1];
    V::store(old, f);
    old[N] = flow[x + N];
    float carried = 0.0f;
    int last = -2;
    for (unsigned b = runs; b != 0; b &= b - 1) {
        int const i = __builtin_ctz(b);
        float const left = last == i - 1 ? carried : flow[x + i - 1];
        carried = (left + old[i + 1] + flow[x + i - s] + flow[x + i + s]) * 0.25f;
        flow[x + i] = carried;
        last = i;
    }
}

// The marks and the boxes of the vector at x of row y, marks set in rows
// lo .. hi: cell by cell where water at its edge marks other cells. Each
// box grows by the first and last cell a row adds to it, as it would cell
// by cell.
template <int N>
struct BoxRowMarks
{
    BoxPlanes const& p;
    int y;
    int lo;
    int hi;
    BoxFound& found;
    std::int32_t* marks;
    int rowMin = INT_MAX;
    int rowMax = INT_MIN;
    int negativeMin = INT_MAX;
    int negativeMax = INT_MIN;

    BoxRowMarks(BoxPlanes const& planes, int row, int rowsFrom, int rowsTo, BoxFound& f)
        : p(planes), y(row), lo(rowsFrom), hi(rowsTo), found(f),
          marks(planes.changeMap + std::int64_t(row) * planes.stride)
    {
    }

    VELLORA_PIXEL_INLINE void Vector(BoxBlock<N> const& b, int x, int x1)
    {
        using V = BoxVectors<N>;
        using F = typename V::F;
        if (b.edge) {
            for (int i = 0; i < N && x + i <= x1; ++i)
                mark_cell<N>(p, x + i, y, found.box, lo, hi);
        } else {
            box_marks<N>(b, marks, x, rowMin, rowMax);
        }
        unsigned const negative = V::bits(b.m < F{}) & b.inside;
        if (negative) {
            negativeMin = pixel_math::min_of(negativeMin, x + __builtin_ctz(negative));
            negativeMax = pixel_math::max_of(negativeMax, x + 31 - __builtin_clz(negative));
        }
    }

    ~BoxRowMarks()
    {
        if (rowMin <= rowMax) {
            grow_box(found.box, rowMin, y, rowMin, y);
            grow_box(found.box, rowMax, y, rowMax, y);
        }
        if (negativeMin <= negativeMax) {
            grow_box(found.negative, negativeMin, y, negativeMin, y);
            grow_box(found.negative, negativeMax, y, negativeMax, y);
        }
    }
};

// Rows are padded to whole 16-cell blocks, so every vector of a row lies
// inside the plane; lanes past the canvas are left alone. Inside the canvas
// x1 ends a block. The means of a cell and the marks and box of any cell
// do not depend on each other, so each vector does its means first.
template <int N>
void box_row(BoxPlanes const& p, int y, int x0, int x1, BoxFound& found)
{
    std::int64_t const row = std::int64_t(y) * p.stride;
    float const* const mass = p.mass + row;
    float* const flow = p.flow + row;
    BoxRowMarks<N> marks(p, y, 1, p.height, found);
    for (int x = x0; x <= x1; x += N) {
        BoxBlock<N> const b(mass, flow, x, x1, p.stride);
        if (b.averageBits)
            box_means<N>(flow, x, p.stride, b.averageBits, b.f);
        marks.Vector(b, x, x1);
    }
}

template <int N>
int box_band_row(BoxPlanes const& p, int y, int x0, int x1, int lo, int hi, BoxDeferral const& deferral,
                 BoxFound& found)
{
    static_assert(64 % N == 0, "vectors tile the 64-cell words");
    std::int64_t const row = std::int64_t(y) * p.stride;
    float const* const mass = p.mass + row;
    float* const flow = p.flow + row;
    unsigned const lanes = kAllLanes<N>;
    BoxRowMarks<N> marks(p, y, lo, hi, found);
    std::uint64_t word = 0;
    unsigned carry = 0;
    int count = 0;
    for (int x = x0; x <= x1; x += N) {
        BoxBlock<N> const b(mass, flow, x, x1, p.stride);
        int const lane = x % 64;
        unsigned const m = b.averageBits;
        // Deferred: every averaging cell of the row, or those straight below
        // a deferred cell and the run of averaging cells right of each.
        unsigned d = 0;
        if (deferral.all) {
            d = m;
        } else if (deferral.above) {
            unsigned const seeds = m & ((unsigned(deferral.above[x / 64] >> lane) & lanes) | carry);
            d = (m & ((m + seeds) ^ m)) | seeds;
            carry = (d >> (N - 1)) & 1u;
        }
        count += __builtin_popcount(d);
        word = (lane == 0 ? 0 : word) | std::uint64_t(d) << lane;
        if (lane + N == 64 || x + N > x1)
            deferral.row[x / 64] = word;
        if (m & ~d)
            box_means<N>(flow, x, p.stride, m & ~d, b.f);
        marks.Vector(b, x, x1);
    }
    return count;
}

template <int N>
void box_edge_marks_row(BoxPlanes const& p, int y, int x0, int x1, int lo, int hi)
{
    using V = BoxVectors<N>;
    using F = typename V::F;
    std::int64_t const row = std::int64_t(y) * p.stride;
    float const* const mass = p.mass + row;
    int const s = p.stride;
    for (int x = x0; x <= x1; x += N) {
        unsigned const inside = lanes_within<N>(x, x1);
        F const m = V::load(mass + x);
        auto const dry = V::no_water(V::load(mass + x - 1)) | V::no_water(V::load(mass + x + 1))
                         | V::no_water(V::load(mass + x - s)) | V::no_water(V::load(mass + x + s));
        // Water away from the edge marks only its own cell, in row y.
        for (unsigned b = V::bits((m > F{}) & dry) & inside; b != 0; b &= b - 1) {
            int const xx = x + __builtin_ctz(b);
            set_marks(p, marked_by(p, xx, y, row + xx), lo, hi);
        }
    }
}

template <int N>
void box_deferred_row(BoxPlanes const& p, int y, int x0, int x1, std::uint64_t const* deferred)
{
    float* const flow = p.flow + std::int64_t(y) * p.stride;
    unsigned const lanes = kAllLanes<N>;
    for (int xw = x0; xw <= x1; xw += 64) {
        std::uint64_t const word = deferred[xw / 64];
        if (word == 0)
            continue;
        for (int i = 0; i < 64; i += N) {
            unsigned const bits = unsigned(word >> i) & lanes;
            if (bits)
                box_means<N>(flow, xw + i, p.stride, bits, BoxVectors<N>::load(flow + xw + i));
        }
    }
}

template <int N>
BoxRows make_box_rows()
{
    return BoxRows{&box_row<N>, &box_band_row<N>, &box_edge_marks_row<N>, &box_deferred_row<N>};
}

} // namespace VELLORA_ISA
} // namespace fluid_simdmp
