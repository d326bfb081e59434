#pragma once

// The plain engine's picture over N-cell vectors; included once per
// instruction set. Every lane repeats the operations of the cell loop
// (fluid_render_rows.cpp) in the same order, each branch a lane mask, and
// the four bytes of a pixel are put together in one word.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_render_rows.h"
#include "fluid/fluid_simdmp_vectors.h"

namespace fluid_render_rows {
inline namespace VELLORA_ISA {

// N cells from k on into the pixels from out on.
template <int N>
VELLORA_PIXEL_INLINE void render_block(RenderRowPlanes const& p, std::ptrdiff_t k, std::uint8_t* out)
{
    using V = fluid_simdmp::CellVectors<N>;
    using L = typename V::L;
    using F = typename V::F;
    using I = typename V::I;
    F const one = V::splat(1.0f);
    F const top = V::splat(255.0f);
    F const midA = V::load(p.midA + k);
    F const densA = V::load(p.densA + k);
    // No pigment, settled or dissolved: clear pixels, whatever the colours.
    if (!V::any((midA > F{}) | (densA > F{}))) {
        I const clear = {};
        std::memcpy(out, &clear, sizeof clear);
        return;
    }
    F mid[3], dens[3];
    V::load_channels(p.midRGB + 3 * k, mid);
    V::load_channels(p.densRGB + 3 * k, dens);

    // Settled pigment, then dissolved pigment over it.
    I const settled = midA > F{};
    F const aM = V::sel(settled, V::opacity(p.opacityTable, midA), F{});
    I const dissolved = densA > F{};
    I const over = dissolved & (aM > F{});
    F const aD = V::opacity(p.opacityTable, densA);
    F const f = (one - aD) * aM;
    F const aO = aD + f;
    F const inv = one / aO;
    F const a = V::sel(dissolved, V::sel(over, aO, aD), aM);
    F c[3];
    for (int i = 0; i < 3; ++i) {
        F const cM = V::sel(settled, V::min(mid[i], top), F{});
        F const cD = V::min(dens[i], top);
        c[i] = V::sel(over, (cM * f + cD * aD) * inv, V::sel(dissolved, cD, cM));
    }

    // Premultiplied bytes, never above the alpha and never below 0.
    F const A = a * 255.0f + 0.5f;
    auto byte = [&](F value) {
        F v = V::sel(value < A, value, A);
        v = V::sel(v > F{}, v, F{});
        return L::trunc_to_int(v) & V::splat(255);
    };
    I const word = byte(c[2] * a + 0.5f) | (byte(c[1] * a + 0.5f) << 8) | (byte(c[0] * a + 0.5f) << 16) |
                   ((L::trunc_to_int(A) & V::splat(255)) << 24);
    std::memcpy(out, &word, sizeof word);
}

// Whole blocks of cells x0 .. x1 of row y; the rest from the returned
// column on is left to the cell loop.
template <int N>
int render_blocks(RenderRowPlanes const& p, int y, int x0, int x1, std::uint8_t* out)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    int x = x0;
    for (; x + N - 1 <= x1; x += N)
        render_block<N>(p, row + x, out + 4 * (x - x0));
    return x;
}

} // namespace VELLORA_ISA
} // namespace fluid_render_rows
