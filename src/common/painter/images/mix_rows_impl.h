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

// The integer form of a separable mode where it gives the float formula's
// bits, the float formula elsewhere.
template <int N, ColorMixMode::Enum M, bool Scaled, class O>
VELLORA_PIXEL_INLINE typename pixel_math::VectorLanes<N>::U integer_or_float(typename pixel_math::VectorLanes<N>::U d,
                                                                             typename pixel_math::VectorLanes<N>::U s,
                                                                             O opacity)
{
    using L = pixel_math::VectorLanes<N>;
    if (ColorBlending::both_premultiplied<L>(d, s)) {
        bool exact = true;
        typename L::U const out = ColorBlending::separable_word_integer<M, Scaled, L, O>(d, s, opacity, exact);
        if (exact)
            return out;
    }
    return ColorBlending::mix_word<M, Scaled, L, O>(d, s, opacity);
}

template <int N, ColorMixMode::Enum M, bool Scaled, class O>
VELLORA_PIXEL_INLINE typename pixel_math::VectorLanes<N>::U mix_vector(typename pixel_math::VectorLanes<N>::U d,
                                                                       typename pixel_math::VectorLanes<N>::U s,
                                                                       O opacity)
{
    using L = pixel_math::VectorLanes<N>;
    if constexpr (M == ColorMixMode::NORMAL)
        return ColorBlending::normal_word_integer<Scaled, L, O>(d, s, opacity);
    else if constexpr (M == ColorMixMode::ADDITIVE)
        return ColorBlending::additive_word_integer<Scaled, L, O>(d, s, opacity);
    else if constexpr (ColorBlending::has_integer_form<M>())
        return integer_or_float<N, M, Scaled, O>(d, s, opacity);
    else
        return ColorBlending::mix_word<M, Scaled, L, O>(d, s, opacity);
}

// Each pixel is read from memory once: left to itself the compiler reloads
// an operand for every instruction that uses it, and the loads, not the
// arithmetic, then bound the fastest modes.
template <class U>
VELLORA_PIXEL_INLINE void keep_in_registers(U& a, U& b)
{
#if defined(__x86_64__) || defined(__i386__)
    __asm__("" : "+v"(a), "+v"(b));
#else
    (void)a;
    (void)b;
#endif
}

// How far ahead of the loop its memory is asked for. The processor's own
// prefetch falls behind once a mode spends more than a few operations on a
// line, and the loads then wait on memory instead of overlapping the work.
// The address is only a hint: a prefetch never faults, and past the end
// of the buffer it fetches a line that nothing reads. With both pictures
// streaming from memory a line takes longer to come than the loop takes
// over 2 KB of them; 8 KB ahead covers the wait, on a busy machine too.
constexpr std::uintptr_t kAheadBytes = 8192;

VELLORA_PIXEL_INLINE void fetch(ColorA8 const* p)
{
    __builtin_prefetch(reinterpret_cast<void const*>(reinterpret_cast<std::uintptr_t>(p) + kAheadBytes));
}

template <int N, ColorMixMode::Enum M, bool Scaled, class O>
VELLORA_PIXEL_INLINE void mix_one(ColorA8* dst, ColorA8 const* src, O opacity)
{
    using U = typename pixel_math::VectorLanes<N>::U;
    U d, s;
    std::memcpy(&d, static_cast<void const*>(dst), sizeof d);
    std::memcpy(&s, static_cast<void const*>(src), sizeof s);
    keep_in_registers(d, s);
    d = mix_vector<N, M, Scaled, O>(d, s, opacity);
    std::memcpy(static_cast<void*>(dst), &d, sizeof d);
}

// One vector, or two for ADDITIVE, which pairs them.
template <int N, ColorMixMode::Enum M, bool Scaled, class O>
VELLORA_PIXEL_INLINE void mix_step(ColorA8* dst, ColorA8 const* src, O opacity)
{
    using U = typename pixel_math::VectorLanes<N>::U;
    if constexpr (M == ColorMixMode::ADDITIVE) {
        U d0, s0, d1, s1;
        std::memcpy(&d0, static_cast<void const*>(dst), sizeof d0);
        std::memcpy(&s0, static_cast<void const*>(src), sizeof s0);
        std::memcpy(&d1, static_cast<void const*>(dst + N), sizeof d1);
        std::memcpy(&s1, static_cast<void const*>(src + N), sizeof s1);
        keep_in_registers(d0, s0);
        keep_in_registers(d1, s1);
        ColorBlending::additive_pair_integer<Scaled, pixel_math::VectorLanes<N>, O>(d0, s0, d1, s1, opacity);
        std::memcpy(static_cast<void*>(dst), &d0, sizeof d0);
        std::memcpy(static_cast<void*>(dst + N), &d1, sizeof d1);
    } else {
        mix_one<N, M, Scaled, O>(dst, src, opacity);
    }
}

template <int N, ColorMixMode::Enum M, bool Scaled, class O>
void direct_span(ColorA8* dst, ColorA8 const* src, int count, O opacity)
{
    using U = typename pixel_math::VectorLanes<N>::U;
    // A step is one vector, two for ADDITIVE; a block is whole cache lines
    // of 16 pixels, each fetched once.
    constexpr int kStep = M == ColorMixMode::ADDITIVE ? 2 * N : N;
    constexpr int kBlock = kStep > 16 ? kStep : 16;
    int i = 0;
    // Only the two fastest modes outrun memory; the others are bound by
    // their arithmetic, and a longer body costs them more than it saves.
    constexpr bool kFetchAhead = M == ColorMixMode::NORMAL || M == ColorMixMode::ADDITIVE;
    for (; kFetchAhead && i + kBlock <= count; i += kBlock) {
        for (int line = 0; line < kBlock; line += 16) {
            fetch(dst + i + line);
            fetch(src + i + line);
        }
        for (int j = 0; j < kBlock; j += kStep)
            mix_step<N, M, Scaled, O>(dst + i + j, src + i + j, opacity);
    }
    for (; i + N <= count; i += N)
        mix_one<N, M, Scaled, O>(dst + i, src + i, opacity);
    if (i < count) {
        // The last pixels, padded with transparent ones.
        U d = {}, s = {};
        std::size_t const bytes = std::size_t(count - i) * 4;
        std::memcpy(&d, static_cast<void const*>(dst + i), bytes);
        std::memcpy(&s, static_cast<void const*>(src + i), bytes);
        d = mix_vector<N, M, Scaled, O>(d, s, opacity);
        std::memcpy(static_cast<void*>(dst + i), &d, bytes);
    }
}

template <int N, ColorMixMode::Enum M, bool Scaled, class O>
void sampled_span(ColorA8* dst, ColorA8 const* src, int step, int count, O opacity)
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
        d = mix_vector<N, M, Scaled, O>(d, s, opacity);
        std::memcpy(static_cast<void*>(dst + i), &d, std::size_t(n) * 4);
    }
}

// A scaled row weakens its source bytes with the integer form of the
// opacity where there is one.
template <int N, ColorMixMode::Enum M, bool Scaled>
void direct_row(ColorA8* dst, ColorA8 const* src, int count, float opacity)
{
    if constexpr (Scaled) {
        if (ColorBlending::ByteScale const* q = ColorBlending::byte_scale_for(opacity)) {
            direct_span<N, M, true, ColorBlending::ByteScale>(dst, src, count, *q);
            return;
        }
    }
    direct_span<N, M, Scaled, float>(dst, src, count, opacity);
}

template <int N, ColorMixMode::Enum M, bool Scaled>
void sampled_row(ColorA8* dst, ColorA8 const* src, int step, int count, float opacity)
{
    if constexpr (Scaled) {
        if (ColorBlending::ByteScale const* q = ColorBlending::byte_scale_for(opacity)) {
            sampled_span<N, M, true, ColorBlending::ByteScale>(dst, src, step, count, *q);
            return;
        }
    }
    sampled_span<N, M, Scaled, float>(dst, src, step, count, opacity);
}

template <int N, ColorMixMode::Enum M>
VELLORA_PIXEL_INLINE typename pixel_math::VectorLanes<N>::U cover_vector(typename pixel_math::VectorLanes<N>::U d,
                                                           typename pixel_math::VectorLanes<N>::U s,
                                                           typename pixel_math::VectorLanes<N>::F cover)
{
    using L = pixel_math::VectorLanes<N>;
    using U = typename L::U;
    using F = typename L::F;
    // Lanes left alone get weight 0, which keeps their arithmetic tame.
    F const w = pixel_math::max_of(cover, F{});
    U out;
    if constexpr (M == ColorMixMode::NORMAL)
        out = ColorBlending::normal_word_integer<true, L, F>(d, s, w);
    else if constexpr (M == ColorMixMode::ADDITIVE)
        out = ColorBlending::additive_word_integer<true, L, F>(d, s, w);
    else if constexpr (ColorBlending::has_integer_form<M>())
        out = integer_or_float<N, M, true, F>(d, s, w);
    else
        out = ColorBlending::mix_word<M, true, L, F>(d, s, w);
    // A weight of 1 scales the source by 1: the same bits as leaving it.
    return cover < 0.0f ? d : out;
}

template <int N, ColorMixMode::Enum M>
void cover_row(ColorA8* dst, ColorA8 colour, float const* cover, int count)
{
    using L = pixel_math::VectorLanes<N>;
    using U = typename L::U;
    using F = typename L::F;
    std::uint32_t word;
    std::memcpy(&word, static_cast<void const*>(&colour), 4);
    if ((word >> 24) == 0)
        return;
    U const s = U{} + word;
    int i = 0;
    for (; i + N <= count; i += N) {
        U d;
        F v;
        std::memcpy(&d, static_cast<void const*>(dst + i), sizeof d);
        std::memcpy(&v, cover + i, sizeof v);
        d = cover_vector<N, M>(d, s, v);
        std::memcpy(static_cast<void*>(dst + i), &d, sizeof d);
    }
    if (i < count) {
        U d = {};
        F v = F{} - 1.0f;
        int const n = count - i;
        std::memcpy(&d, static_cast<void const*>(dst + i), std::size_t(n) * 4);
        std::memcpy(&v, cover + i, std::size_t(n) * 4);
        d = cover_vector<N, M>(d, s, v);
        std::memcpy(static_cast<void*>(dst + i), &d, std::size_t(n) * 4);
    }
}

template <int N>
VELLORA_PIXEL_INLINE typename pixel_math::VectorLanes<N>::U erase_vector(typename pixel_math::VectorLanes<N>::U d,
                                                           typename pixel_math::VectorLanes<N>::F cover)
{
    using namespace pixel_math;
    using L = VectorLanes<N>;
    using I = typename L::I;
    using U = typename L::U;
    using F = typename L::F;
    F const w = max_of(cover, F{});
    auto weakened = [&](I byte) VELLORA_LAMBDA_INLINE { return L::trunc_to_int(L::to_float(byte) * w); };
    I const a = min_c(weakened(alpha_of<L>(d)), 255);
    U const out = make_word<L>(min_of(weakened(blue_of<L>(d)), a), min_of(weakened(green_of<L>(d)), a),
                               min_of(weakened(red_of<L>(d)), a), a);
    return cover < 0.0f ? d : out;
}

template <int N>
void erase_row(ColorA8* dst, float const* cover, int count)
{
    using L = pixel_math::VectorLanes<N>;
    using U = typename L::U;
    using F = typename L::F;
    int i = 0;
    for (; i + N <= count; i += N) {
        U d;
        F v;
        std::memcpy(&d, static_cast<void const*>(dst + i), sizeof d);
        std::memcpy(&v, cover + i, sizeof v);
        d = erase_vector<N>(d, v);
        std::memcpy(static_cast<void*>(dst + i), &d, sizeof d);
    }
    if (i < count) {
        U d = {};
        F v = F{} - 1.0f;
        int const n = count - i;
        std::memcpy(&d, static_cast<void const*>(dst + i), std::size_t(n) * 4);
        std::memcpy(&v, cover + i, std::size_t(n) * 4);
        d = erase_vector<N>(d, v);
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
      t.sampled[Modes][1] = &sampled_row<N, static_cast<ColorMixMode::Enum>(Modes), true>,
      t.cover[Modes] = &cover_row<N, static_cast<ColorMixMode::Enum>(Modes)>),
     ...);
    t.erase = &erase_row<N>;
    return t;
}

template <int N>
Table make_table()
{
    return make_table<N>(std::make_index_sequence<ColorMixMode::COUNT>());
}

} // namespace VELLORA_ISA
} // namespace mix_rows
