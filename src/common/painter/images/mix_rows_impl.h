#pragma once

// The row loops over N-pixel vectors; included once per instruction set.

#include "common/painter/images/color_blending.h"
#include "common/painter/images/isa_namespace.h"
#include "common/painter/images/mix_rows.h"
#include "common/painter/images/simd_lanes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace mix_rows {
inline namespace VELLORA_ISA {

template <int N, ColorMixMode::Enum M, bool Scaled>
inline typename pixel_math::VectorLanes<N>::U mix_vector(typename pixel_math::VectorLanes<N>::U d,
                                                         typename pixel_math::VectorLanes<N>::U s, float opacity)
{
    using L = pixel_math::VectorLanes<N>;
    if constexpr (M == ColorMixMode::NORMAL)
        return ColorBlending::normal_word_integer<Scaled, L>(d, s, opacity);
    else if constexpr (M == ColorMixMode::ADDITIVE)
        return ColorBlending::additive_word_integer<Scaled, L>(d, s, opacity);
    else
        return ColorBlending::mix_word<M, Scaled, L>(d, s, opacity);
}

// Each pixel is read from memory once: left to itself the compiler reloads
// an operand for every instruction that uses it, and the loads, not the
// arithmetic, then bound the fastest modes.
template <class U>
inline void keep_in_registers(U& a, U& b)
{
#if defined(__x86_64__) || defined(__i386__)
    __asm__("" : "+v"(a), "+v"(b));
#else
    (void)a;
    (void)b;
#endif
}

template <int N, ColorMixMode::Enum M, bool Scaled>
void direct_row(ColorA8* dst, ColorA8 const* src, int count, float opacity)
{
    using U = typename pixel_math::VectorLanes<N>::U;
    int i = 0;
    for (; i + N <= count; i += N) {
        U d, s;
        std::memcpy(&d, static_cast<void const*>(dst + i), sizeof d);
        std::memcpy(&s, static_cast<void const*>(src + i), sizeof s);
        keep_in_registers(d, s);
        d = mix_vector<N, M, Scaled>(d, s, opacity);
        std::memcpy(static_cast<void*>(dst + i), &d, sizeof d);
    }
    if (i < count) {
        // The last pixels, padded with transparent ones.
        U d = {}, s = {};
        std::size_t const bytes = std::size_t(count - i) * 4;
        std::memcpy(&d, static_cast<void const*>(dst + i), bytes);
        std::memcpy(&s, static_cast<void const*>(src + i), bytes);
        d = mix_vector<N, M, Scaled>(d, s, opacity);
        std::memcpy(static_cast<void*>(dst + i), &d, bytes);
    }
}

template <int N, ColorMixMode::Enum M, bool Scaled>
void sampled_row(ColorA8* dst, ColorA8 const* src, int step, int count, float opacity)
{
    using U = typename pixel_math::VectorLanes<N>::U;
    for (int i = 0; i < count; i += N) {
        int const n = count - i < N ? count - i : N;
        U d = {}, s = {};
        std::memcpy(&d, static_cast<void const*>(dst + i), std::size_t(n) * 4);
        for (int j = 0; j < n; ++j) {
            std::uint32_t w;
            std::memcpy(&w, static_cast<void const*>(src + std::ptrdiff_t(i + j) * step), 4);
            s[j] = w;
        }
        d = mix_vector<N, M, Scaled>(d, s, opacity);
        std::memcpy(static_cast<void*>(dst + i), &d, std::size_t(n) * 4);
    }
}

template <int N, std::size_t... Modes>
Table make_table(std::index_sequence<Modes...>)
{
    Table t{};
    ((t.direct[Modes][0] = &direct_row<N, static_cast<ColorMixMode::Enum>(Modes), false>,
      t.direct[Modes][1] = &direct_row<N, static_cast<ColorMixMode::Enum>(Modes), true>,
      t.sampled[Modes][0] = &sampled_row<N, static_cast<ColorMixMode::Enum>(Modes), false>,
      t.sampled[Modes][1] = &sampled_row<N, static_cast<ColorMixMode::Enum>(Modes), true>),
     ...);
    return t;
}

template <int N>
Table make_table()
{
    return make_table<N>(std::make_index_sequence<ColorMixMode::COUNT>());
}

} // namespace VELLORA_ISA
} // namespace mix_rows
