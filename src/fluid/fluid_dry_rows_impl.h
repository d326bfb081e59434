#pragma once

// The plain engine's drying over N-cell vectors; included once per
// instruction set. Every lane repeats the operations of the cell loop
// (fluid_dry_rows.cpp) in the same order, each branch a lane mask; lanes
// without water are written back as they were. The edge count reads the
// pigment mask made before the pass, so the blocks of a row do not depend
// on one another.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_dry_rows.h"
#include "fluid/fluid_simdmp_vectors.h"

namespace fluid_dry_rows {
inline namespace VELLORA_ISA {

// The carried colour of the wet cells of a block becomes the settled one.
// Lines that already hold it are not written again: on a sheet of clear
// water that is every line after the first drying.
template <int N>
VELLORA_PIXEL_INLINE void dry_colour_takes_settled(float* mid, float const* dens,
                                                   typename fluid_simdmp::CellVectors<N>::I wet)
{
    using V = fluid_simdmp::CellVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    if (!V::any(~wet)) {
        F const d0 = V::load(dens), d1 = V::load(dens + N), d2 = V::load(dens + 2 * N);
        F const m0 = V::load(mid), m1 = V::load(mid + N), m2 = V::load(mid + 2 * N);
        I const differ = (reinterpret_cast<I>(d0) != reinterpret_cast<I>(m0)) |
                         (reinterpret_cast<I>(d1) != reinterpret_cast<I>(m1)) |
                         (reinterpret_cast<I>(d2) != reinterpret_cast<I>(m2));
        if (V::any(differ)) {
            V::store(mid, d0);
            V::store(mid + N, d1);
            V::store(mid + 2 * N, d2);
        }
        return;
    }
    F mid0[3], densC[3], out[3];
    V::load_channels(mid, mid0);
    V::load_channels(dens, densC);
    for (int c = 0; c < 3; ++c)
        out[c] = V::sel(wet, densC[c], mid0[c]);
    V::store_channels(mid, out);
}

// N cells from k on.
template <int N>
VELLORA_PIXEL_INLINE void dry_block(DryRowPlanes const& p, DryRowFactors const& f, std::ptrdiff_t k)
{
    using V = fluid_simdmp::CellVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    F const m = V::load(p.mass + k);
    I const wet = m > F{};
    if (!V::any(wet))
        return;
    F const one = V::splat(1.0f);
    F const tiny = V::splat(0.0001f);
    F const midA0 = V::load(p.midA + k);
    F const densA0 = V::load(p.densA + k);

    std::ptrdiff_t const stride = p.stride;
    I n = {};
    for (std::ptrdiff_t at : {k - stride, k, k + stride})
        n += V::load_bytes(p.pigmentMask + at - 1) + V::load_bytes(p.pigmentMask + at) +
             V::load_bytes(p.pigmentMask + at + 1);
    I const edge = (V::splat(f.plasterLimit) > midA0) & (n != 9);
    F const e = V::sel(edge, (__builtin_convertvector(n, F) * 0.11111111f - 1.0f) * f.drymeEdge, F{});
    F const v = (e - f.drymeStruct) * f.dryme + f.drymeSub * m;
    F const m2 = V::sel(v < tiny, F{}, v - tiny);

    F const r = V::min(V::max(m2 / m, F{}), one);
    F const d = (one - r) * densA0;
    float* const mid = p.midRGB + 3 * k;
    float* const dens = p.densRGB + 3 * k;
    // Wet cells with no pigment at all, none settling either: their water
    // dries and the carried colour takes the settled one, with nothing to
    // mix or lift (the opacity of a zero amount is zero).
    I const pigment = reinterpret_cast<I>(densA0) | reinterpret_cast<I>(midA0) | reinterpret_cast<I>(d);
    if (!V::any(wet & (pigment != 0))) {
        V::store(p.mass + k, V::sel(wet, m2, m));
        dry_colour_takes_settled<N>(mid, dens, wet);
        return;
    }
    F const tM = V::opacity(f.opacityTable, midA0);
    F const tD = V::opacity(f.opacityTable, d);
    I const mixes = tM > F{};
    F const wM = tM * (one - tD);
    F const s = tD + wM;
    F const fm = wM / s;
    F const fd = tD / s;
    F mid0[3], densC[3], midC[3];
    V::load_channels(mid, mid0);
    V::load_channels(dens, densC);
    for (int c = 0; c < 3; ++c)
        midC[c] = V::sel(mixes, mid0[c] * fm + densC[c] * fd, densC[c]);
    F const midA1 = midA0 + d;
    F const densA1 = V::max(densA0 - d, F{});

    I const lifts = (m2 > F{}) & (midA1 > F{});
    F const tD2 = V::opacity(f.opacityTable, densA1);
    F const tM2 = V::opacity(f.opacityTable, midA1);
    F const w = V::min(V::max((V::max(m2 - tD2, F{}) * f.wetWater + 1.0f) * f.wetme, F{}), one);
    F const lifted = midA1 * w;
    F s2 = w * tM2;
    s2 = V::sel(s2 < tiny, F{}, s2 - tiny);
    F const q = tD2 * (one - s2);
    F const fd2 = q / (s2 + q);
    F const fm2 = s2 / (s2 + q);
    I const mixes2 = tD2 > F{};
    F midOut[3], densOut[3];
    for (int c = 0; c < 3; ++c) {
        F const liftedColour = V::sel(mixes2, densC[c] * fd2 + midC[c] * fm2, midC[c]);
        midOut[c] = V::sel(wet, midC[c], mid0[c]);
        densOut[c] = V::sel(wet & lifts, liftedColour, densC[c]);
    }
    V::store_channels(mid, midOut);
    V::store_channels(dens, densOut);
    V::store(p.mass + k, V::sel(wet, m2, m));
    V::store(p.densA + k, V::sel(wet, V::sel(lifts, densA1 + lifted, densA1), densA0));
    V::store(p.midA + k, V::sel(wet, V::sel(lifts, V::max(midA1 - lifted, F{}), midA1), midA0));
}

// Whole blocks of cells x0 .. x1 of row y; the rest from the returned
// column on is left to the cell loop.
template <int N>
int dry_blocks(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    int x = x0;
    for (; x + N - 1 <= x1; x += N)
        dry_block<N>(p, f, row + x);
    return x;
}

} // namespace VELLORA_ISA
} // namespace fluid_dry_rows
