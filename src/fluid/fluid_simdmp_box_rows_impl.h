#pragma once

// The region search over N-cell vectors; included once per instruction set.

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

template <int N>
void box_row(BoxPlanes const& p, int y, int x0, int x1, BoundingBox<int>& box)
{
    using V = BoxVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    std::int64_t const row = std::int64_t(y) * p.stride;
    float const* const mass = p.mass + row;
    float* const flow = p.flow + row;
    std::int32_t* const marks = p.changeMap + row;
    int const s = p.stride;
    F const fifth = F{} + 0.2f;
    I const one = I{} + 1;
    int rowMin = INT_MAX;
    int rowMax = INT_MIN;

    // Rows are padded to whole 16-cell blocks, so every vector of a row lies
    // inside the plane; lanes past the canvas are left alone. Inside the
    // canvas x1 ends a block.
    for (int x = x0; x <= x1; x += N) {
        unsigned const inside = x + N - 1 <= x1 ? (N == 32 ? ~0u : (1u << N) - 1u) : (1u << (x1 - x + 1)) - 1u;
        F const m = V::load(mass + x);
        I const dl = V::no_water(V::load(mass + x - 1));
        I const dr = V::no_water(V::load(mass + x + 1));
        I const du = V::no_water(V::load(mass + x - s));
        I const dd = V::no_water(V::load(mass + x + s));
        // Each mask lane is -1 where it holds: minus their sum counts the dry neighbours.
        I const dry = -(dl + dr + du + dd);
        F const f = V::load(flow + x);
        I const average = (f < fifth) & (dry <= one);
        I const wet = m > F{};
        unsigned const averageBits = V::bits(average) & inside;
        // The marks around the edge of the water reach into other cells:
        // those blocks go cell by cell in the written order.
        if ((V::bits(wet & (dry > I{})) & inside) != 0) {
            for (int i = 0; i < N && x + i <= x1; ++i)
                box_cell<N>(p, x + i, y, box);
            continue;
        }
        if ((averageBits & (averageBits << 1)) != 0) {
            // Averaging cells side by side: the right one reads the new flow
            // of the left one, so the averages go one by one, left to right.
            for (unsigned b = averageBits; b != 0; b &= b - 1) {
                float* const at = flow + x + __builtin_ctz(b);
                *at = (at[-1] + at[1] + at[-s] + at[s]) * 0.25f;
            }
        } else if (averageBits) {
            // The left neighbour of an averaging cell is final: it averages
            // nothing, or lies in the block before, stored already.
            F const mean = (V::load(flow + x - 1) + V::load(flow + x + 1) + V::load(flow + x - s) + V::load(flow + x + s))
                           * (F{} + 0.25f);
            V::store(flow + x, V::sel(average & V::mask_of(inside), mean, f));
        }
        I const before = V::load(marks + x);
        unsigned const wetBits = V::bits(wet) & inside;
        if (wetBits) {
            // Water with water on all four sides marks only its own cell.
            V::store(marks + x, (wet & one) | (~wet & before));
        }
        unsigned const grow = (wetBits | (V::bits((m <= F{}) & (before == one)) & inside));
        if (grow) {
            rowMin = pixel_math::min_of(rowMin, x + __builtin_ctz(grow));
            rowMax = pixel_math::max_of(rowMax, x + 31 - __builtin_clz(grow));
        }
    }
    if (rowMin <= rowMax) {
        grow_box(box, rowMin, y, rowMin, y);
        grow_box(box, rowMax, y, rowMax, y);
    }
}

template <int N>
BoxRows make_box_rows()
{
    return BoxRows{&box_row<N>};
}

} // namespace VELLORA_ISA
} // namespace fluid_simdmp
