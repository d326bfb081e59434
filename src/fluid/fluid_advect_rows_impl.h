#pragma once

// The plain engine's velocity advection over N-cell vectors; included once
// per instruction set. Every lane repeats the operations of the cell loop
// (fluid_advect_rows.cpp) in the same order; the four velocity pairs a lane
// traces back to are read by gathers (by loads where every lane traces back
// by the same cells), and unmarked lanes keep what the
// planes held. The largest component read is the same whatever order the
// lanes are compared in.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_advect_rows.h"
#include "fluid/fluid_simdmp_vectors.h"

namespace fluid_advect_rows {
inline namespace VELLORA_ISA {

// N cells from column xb of row y on, raising the lanes of peak.
template <int N>
VELLORA_PIXEL_INLINE void advect_block(AdvectRowPlanes const& p, int y, int xb,
                                       typename fluid_simdmp::CellVectors<N>::F& peak)
{
    using V = fluid_simdmp::CellVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    int const stride = p.limits.stride;
    std::ptrdiff_t const k = std::ptrdiff_t(y) * stride + xb;
    I const marked = V::load_bytes(p.changeMap + k) != I{};
    if (!V::any(marked))
        return;
    F u, v;
    V::load_pairs(p.uvDiffused + 2 * k, u, v);
    auto magnitude = [](F a) { return reinterpret_cast<F>(reinterpret_cast<I>(a) & V::splat(0x7FFFFFFF)); };
    // Unmarked lanes add 0, which changes no maximum.
    peak = V::max(peak, V::sel(marked, magnitude(u), F{}));
    peak = V::max(peak, V::sel(marked, magnitude(v), F{}));

    auto const t = V::trace_back(xb, y, u, v, stride, p.limits.xMax, p.limits.yMax);
    // Cell b's pair and cell b + 1's lie side by side.
    F u00, v00, u10, v10, u01, v01, u11, v11;
    I const kk = V::iota() + V::splat(int(k));
    I const rel = t.b - kk;
    int const back = rel[0];
    I const left = (rel == V::splat(-1)) | (rel == V::splat(-stride - 1));
    I const above = (rel == V::splat(-stride)) | (rel == V::splat(-stride - 1));
    // The block's neighbourhood lies inside the plane.
    bool const framed = y >= 1 && float(y) <= p.limits.yMax && xb >= 1 && xb + N <= stride - 1;
    if (!V::any(rel != V::splat(back))) {
        // Every lane traces back by the same cells (still or evenly moving
        // water): the pairs lie side by side, read by plain loads.
        float const* const s00 = p.uvDiffused + 2 * (k + back);
        float const* const s01 = s00 + 2 * std::ptrdiff_t(stride);
        V::load_pairs(s00, u00, v00);
        V::load_pairs(s00 + 2, u10, v10);
        V::load_pairs(s01, u01, v01);
        V::load_pairs(s01 + 2, u11, v11);
    } else if (framed && !V::any(marked & ~(left | above | (rel == I{})))) {
        // Water slower than a cell a step traces back into the cell itself or
        // its neighbours to the left and above: the rows above, of and below
        // the block, read at the columns left of, at and right of it, hold
        // every pair a marked lane needs.
        float const* const c = p.uvDiffused + 2 * k;
        F top[3][2], bottom[3][2];
        for (int dx = 0; dx < 3; ++dx) {
            F au, av, cu, cv, bu, bv;
            V::load_pairs(c + 2 * (dx - 1) - 2 * std::ptrdiff_t(stride), au, av);
            V::load_pairs(c + 2 * (dx - 1), cu, cv);
            V::load_pairs(c + 2 * (dx - 1) + 2 * std::ptrdiff_t(stride), bu, bv);
            top[dx][0] = V::sel(above, au, cu);
            top[dx][1] = V::sel(above, av, cv);
            bottom[dx][0] = V::sel(above, cu, bu);
            bottom[dx][1] = V::sel(above, cv, bv);
        }
        u00 = V::sel(left, top[0][0], top[1][0]);
        v00 = V::sel(left, top[0][1], top[1][1]);
        u10 = V::sel(left, top[1][0], top[2][0]);
        v10 = V::sel(left, top[1][1], top[2][1]);
        u01 = V::sel(left, bottom[0][0], bottom[1][0]);
        v01 = V::sel(left, bottom[0][1], bottom[1][1]);
        u11 = V::sel(left, bottom[1][0], bottom[2][0]);
        v11 = V::sel(left, bottom[1][1], bottom[2][1]);
    } else {
        I const at = t.b * V::splat(2);
        I const under = at + V::splat(2 * stride);
        V::gather_pairs(p.uvDiffused, at, u00, v00);
        V::gather_pairs(p.uvDiffused, at + V::splat(2), u10, v10);
        V::gather_pairs(p.uvDiffused, under, u01, v01);
        V::gather_pairs(p.uvDiffused, under + V::splat(2), u11, v11);
    }
    F const su = t.w00 * u00 + t.w10 * u10 + t.w01 * u01 + t.w11 * u11;
    F const sv = t.w00 * v00 + t.w10 * v10 + t.w01 * v01 + t.w11 * v11;
    F const m = V::load(p.mass + k);
    F const outU = su + m * p.tiltX;
    F const outV = sv + m * p.tiltY;

    if (p.outStep == 2) {
        F oldU, oldV;
        V::load_pairs(p.outU + 2 * k, oldU, oldV);
        V::store_pairs(p.outU + 2 * k, V::sel(marked, outU, oldU), V::sel(marked, outV, oldV));
    } else {
        V::store(p.outU + k, V::sel(marked, outU, V::load(p.outU + k)));
        V::store(p.outV + k, V::sel(marked, outV, V::load(p.outV + k)));
    }
    V::store(p.ratio + k, V::sel(marked, F{}, V::load(p.ratio + k)));
}

// Whole blocks of cells x0 .. x1 of row y; the rest from the returned
// column on is left to the cell loop.
template <int N>
int advect_blocks(AdvectRowPlanes const& p, int y, int x0, int x1, float& peak)
{
    using V = fluid_simdmp::CellVectors<N>;
    typename V::F lanes = {};
    int x = x0;
    for (; x + N - 1 <= x1; x += N)
        advect_block<N>(p, y, x, lanes);
    for (int i = 0; i < N; ++i)
        peak = peak < lanes[i] ? lanes[i] : peak;
    return x;
}

} // namespace VELLORA_ISA
} // namespace fluid_advect_rows
