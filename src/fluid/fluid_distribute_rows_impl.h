#pragma once

// The plain engine's transport over N-cell vectors; included once per
// instruction set. Every lane repeats the operations of the cell loop
// (fluid_distribute_rows.cpp) in the same order; the four cells a lane
// traces back to are read by gathers of neighbouring pairs, and the branches
// are lane masks: unmarked lanes take their source values, and a lane with
// too little incoming pigment keeps the colour it had.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_distribute_rows.h"
#include "fluid/fluid_simdmp_vectors.h"

namespace fluid_distribute_rows {
inline namespace VELLORA_ISA {

// N cells from column xb of row y on.
template <int N>
VELLORA_PIXEL_INLINE void distribute_block(DistributePlanes const& p, int y, int xb)
{
    using V = fluid_simdmp::CellVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    int const stride = p.limits.stride;
    std::ptrdiff_t const k = std::ptrdiff_t(y) * stride + xb;
    I const marked = V::load_bytes(p.changeMap + k) != I{};
    if (!V::any(marked)) {
        std::memcpy(p.massDst + k, p.massSrc + k, N * sizeof(float));
        std::memcpy(p.densADst + k, p.densASrc + k, N * sizeof(float));
        std::memcpy(p.densRGBDst + 3 * k, p.densRGBSrc + 3 * k, 3 * N * sizeof(float));
        return;
    }
    F const one = V::splat(1.0f);
    F const keep = V::max(one - V::load(p.ratio + k), F{});

    F u, v;
    V::load_pairs(p.uv + 2 * k, u, v);
    auto const t = V::trace_back(xb, y, u, v, stride, p.limits.xMax, p.limits.yMax);
    I const b = t.b;
    I const below = b + V::splat(stride);

    F r0, r1, r2, r3;
    V::gather_pairs(p.ratio, b, r0, r1);
    V::gather_pairs(p.ratio, below, r2, r3);
    F const w0 = t.w00 / V::max(r0, one);
    F const w1 = t.w10 / V::max(r1, one);
    F const w2 = t.w01 / V::max(r2, one);
    F const w3 = t.w11 / V::max(r3, one);

    F m0, m1, m2, m3;
    V::gather_pairs(p.massSrc, b, m0, m1);
    V::gather_pairs(p.massSrc, below, m2, m3);
    F const massK = V::load(p.massSrc + k);
    F const mass = massK * keep + V::max(m0 * w0, F{}) + V::max(m1 * w1, F{}) + V::max(m2 * w2, F{}) +
                   V::max(m3 * w3, F{});
    V::store(p.massDst + k, V::sel(marked, mass, massK));

    F a0, a1, a2, a3;
    V::gather_pairs(p.densASrc, b, a0, a1);
    V::gather_pairs(p.densASrc, below, a2, a3);
    F const p0 = V::max(a0 * w0, F{});
    F const p1 = V::max(a1 * w1, F{});
    F const p2 = V::max(a2 * w2, F{});
    F const p3 = V::max(a3 * w3, F{});
    F const pulled = p0 + p1 + p2 + p3;
    F const densAK = V::load(p.densASrc + k);
    V::store(p.densADst + k, V::sel(marked, densAK * keep + pulled, densAK));

    I const coloured = marked & (pulled > V::splat(0.001f));
    float* const out = p.densRGBDst + 3 * k;
    F colour[3];
    V::load_channels(p.densRGBSrc + 3 * k, colour);
    if (V::any(marked & ~coloured)) {
        F kept[3];
        V::load_channels(out, kept);
        for (int c = 0; c < 3; ++c)
            colour[c] = V::sel(marked, kept[c], colour[c]);
    }
    if (V::any(coloured)) {
        // Cell b's three floats and cell b + 1's lie side by side: three pairs.
        F s0[3], s1[3], s2[3], s3[3];
        I const at = b * V::splat(3);
        I const under = below * V::splat(3);
        V::gather_pairs(p.densRGBSrc, at, s0[0], s0[1]);
        V::gather_pairs(p.densRGBSrc, at + V::splat(2), s0[2], s1[0]);
        V::gather_pairs(p.densRGBSrc, at + V::splat(4), s1[1], s1[2]);
        V::gather_pairs(p.densRGBSrc, under, s2[0], s2[1]);
        V::gather_pairs(p.densRGBSrc, under + V::splat(2), s2[2], s3[0]);
        V::gather_pairs(p.densRGBSrc, under + V::splat(4), s3[1], s3[2]);
        F const inv = one / pulled;
        for (int c = 0; c < 3; ++c)
            colour[c] = V::sel(coloured, (s0[c] * p0 + s1[c] * p1 + s2[c] * p2 + s3[c] * p3) * inv, colour[c]);
    }
    V::store_channels(out, colour);
}

// Whole blocks of cells x0 .. x1 of row y; the rest from the returned
// column on is left to the cell loop.
template <int N>
int distribute_blocks(DistributePlanes const& p, int y, int x0, int x1)
{
    int x = x0;
    for (; x + N - 1 <= x1; x += N)
        distribute_block<N>(p, y, x);
    return x;
}

} // namespace VELLORA_ISA
} // namespace fluid_distribute_rows
