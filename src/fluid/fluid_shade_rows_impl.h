#pragma once

// The shading of the wet layer's pixels over N-pixel vectors; included once
// per instruction set. Every lane repeats the operations of the pixel loop
// (fluid_shade_rows.cpp) in the same order; the relief is worked out for
// every lane of a block where any lane needs it and taken where it does.
// Only pixels inside the sheet come here, all four neighbours of their
// cells on it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_shade_rows.h"
#include "fluid/fluid_simdmp_vectors.h"

namespace fluid_shade_rows {
inline namespace VELLORA_ISA {

template <int N, bool kOthers>
VELLORA_PIXEL_INLINE typename fluid_simdmp::CellVectors<N>::F shade_total(ShadeRowInputs const& in,
                                                                           std::ptrdiff_t c)
{
    using V = fluid_simdmp::CellVectors<N>;
    typename V::F t = (V::load(in.densA.data + c) + V::load(in.midA.data + c)) * in.weight;
    if constexpr (kOthers)
        t += V::load(in.others.data + c);
    return t;
}

// One colour channel of N pixels (each lane below 256) shaded and kept
// within the bytes.
template <int N>
VELLORA_PIXEL_INLINE typename fluid_simdmp::CellVectors<N>::I shaded_channel(typename fluid_simdmp::CellVectors<N>::I c,
                                                                              typename fluid_simdmp::CellVectors<N>::F shade)
{
    using V = fluid_simdmp::CellVectors<N>;
    using L = typename V::L;
    using F = typename V::F;
    F v = L::to_float(c) + shade;
    v = V::sel(v >= V::splat(1.0f), v, F{});
    v = V::sel(v >= V::splat(255.0f), V::splat(255.0f), v);
    return L::trunc_to_int(v);
}

// N pixels from px on, over the cells from c on.
template <int N, bool kOthers, bool kPaper>
VELLORA_PIXEL_INLINE void shade_block(ColorA8* px, ShadeRowInputs const& in, std::ptrdiff_t c)
{
    using V = fluid_simdmp::CellVectors<N>;
    using F = typename V::F;
    using I = typename V::I;
    F paper = F{};
    if constexpr (kPaper)
        paper = V::load(in.paper.data + c) * in.paperGain - in.paperOffset;
    F shade = paper;
    F const t = shade_total<N, kOthers>(in, c);
    I const plaster = t > V::splat(in.plasterLimit);
    if (V::any(plaster)) {
        F const blend = V::min((t - in.plasterLimit) * in.plasterBlendSpeed, V::splat(1.0f));
        F const dx = shade_total<N, kOthers>(in, c + 1) - shade_total<N, kOthers>(in, c - 1);
        F const dy = shade_total<N, kOthers>(in, c + in.stride) - shade_total<N, kOthers>(in, c - in.stride);
        F const relief = V::min(-0.4f * dx, F{}) + 0.5f * (dx + dy) + V::min(0.4f * dy, F{});
        F const limit = V::splat(in.plasterContrastLimit);
        // std::clamp as the library has it: the larger with the low bound,
        // then the smaller with the high one.
        F const contrast = V::min(V::max(in.plasterShiness * relief, -limit), limit);
        shade = V::sel(plaster, contrast + (1.0f - blend) * paper, paper);
    }
    // The pixels' bytes, read and written as N 32-bit words: a pixel is
    // trivially copyable, but not trivial, so it is reached as bytes.
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(px);
    I words;
    std::memcpy(&words, bytes, sizeof words);
    I const byte = V::splat(0xFF);
    I const b = shaded_channel<N>(words & byte, shade);
    I const g = shaded_channel<N>((words >> 8) & byte, shade);
    I const r = shaded_channel<N>((words >> 16) & byte, shade);
    I const out = (words & ~V::splat(0xFFFFFF)) | (r << 16) | (g << 8) | b;
    std::memcpy(bytes, &out, sizeof out);
}

// Whole blocks of pixels x0 .. x1 of row y; the rest from the returned
// column on is left to the pixel loop.
template <int N, bool kOthers, bool kPaper>
int shade_blocks(ColorA8* row, ShadeRowInputs const& in, int y, int x0, int x1)
{
    std::ptrdiff_t const cells = std::ptrdiff_t(y + in.borderTop) * in.stride + in.borderLeft;
    int x = x0;
    for (; x + N - 1 <= x1; x += N)
        shade_block<N, kOthers, kPaper>(row + x, in, cells + x);
    return x;
}

template <int N>
ShadeRows shade_rows()
{
    return {{{&shade_blocks<N, false, false>, &shade_blocks<N, false, true>},
             {&shade_blocks<N, true, false>, &shade_blocks<N, true, true>}}};
}

} // namespace VELLORA_ISA
} // namespace fluid_shade_rows
