#pragma once

// N cells at a time for the row loops of both engines: loads, stores, lane
// selections, interleaved planes and table reads over the GCC vector types
// of simd_lanes.h. Included only by the row-loop headers, once per
// instruction set; N is part of every symbol, so the instruction sets never
// share one.

#include <cstdint>
#include <cstring>

#include "common/painter/images/isa_namespace.h"
#include "common/painter/images/simd_lanes.h"

namespace fluid_simdmp {
inline namespace VELLORA_ISA {

template <int N>
struct CellVectors
{
    using L = pixel_math::VectorLanes<N>;
    using F = typename L::F;
    using I = typename L::I;
    using D = typename L::D;

    static F load(float const* p)
    {
        F v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static I load(std::int32_t const* p)
    {
        I v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void store(float* p, F v) { std::memcpy(p, &v, sizeof v); }
    static void store(std::int32_t* p, I v) { std::memcpy(p, &v, sizeof v); }
    // Every lane x, bit for bit (adding to a zero vector would turn -0 into +0).
    static F splat(float x)
    {
        F v = {};
        for (int i = 0; i < N; ++i)
            v[i] = x;
        return v;
    }
    static D splat(double x)
    {
        D v = {};
        for (int i = 0; i < N; ++i)
            v[i] = x;
        return v;
    }
    static I splat(int x)
    {
        I v = {};
        for (int i = 0; i < N; ++i)
            v[i] = x;
        return v;
    }
    // 0, 1, .., N - 1.
    static I iota()
    {
        I v = {};
        for (int i = 0; i < N; ++i)
            v[i] = i;
        return v;
    }
    // Lane i is lane m[i] of a, or of b for m[i] from N on (0 <= m[i] < 2 N).
    // clang's shuffle takes constant lane numbers only; the index vectors
    // here come from constant loops, so the lane loop folds to a shuffle.
    template <class V>
    static V shuffle(V a, V b, I m)
    {
#if defined(__AVX512F__)
        // clang leaves the lane loop of sixteen lanes as sixteen extracts
        // and inserts: one two-source permute does it.
        if constexpr (N == 16 && sizeof(V) == 64) {
            __m512i const i = reinterpret_cast<__m512i>(m);
            return reinterpret_cast<V>(
                _mm512_permutex2var_epi32(reinterpret_cast<__m512i>(a), i, reinterpret_cast<__m512i>(b)));
        }
#endif
#if defined(__clang__)
        V out = {};
        for (int i = 0; i < N; ++i)
            out[i] = m[i] < N ? a[m[i]] : b[m[i] - N];
        return out;
#else
        return __builtin_shuffle(a, b, m);
#endif
    }
    // a where the mask (-1 or 0 per lane) holds, else b.
    static F sel(I m, F a, F b) { return reinterpret_cast<F>((m & reinterpret_cast<I>(a)) | (~m & reinterpret_cast<I>(b))); }
    static I sel(I m, I a, I b) { return (m & a) | (~m & b); }
    // Whether any lane has a bit set. One test instruction where the set
    // has it: the lane loop compiles to a store and a loop of inserts.
    static bool any(I m)
    {
#if defined(__AVX512F__)
        if constexpr (N == 16)
            return _mm512_test_epi32_mask(reinterpret_cast<__m512i>(m), reinterpret_cast<__m512i>(m)) != 0;
#endif
#if defined(__AVX__)
        if constexpr (N == 8)
            return !_mm256_testz_si256(reinterpret_cast<__m256i>(m), reinterpret_cast<__m256i>(m));
#endif
#if defined(__SSE2__)
        if constexpr (N == 4)
            return _mm_movemask_epi8(_mm_cmpeq_epi32(reinterpret_cast<__m128i>(m), _mm_setzero_si128())) != 0xFFFF;
#endif
        I acc = m;
        for (int i = 1; i < N; ++i)
            acc[0] |= m[i];
        return acc[0] != 0;
    }
    // Bit i set where lane i of the mask holds (its lowest bit is set).
    static unsigned bits(I m)
    {
#if defined(__AVX512F__)
        if constexpr (N == 16)
            return _mm512_test_epi32_mask(reinterpret_cast<__m512i>(m), _mm512_set1_epi32(1));
#endif
#if defined(__AVX__)
        if constexpr (N == 8)
            return unsigned(_mm256_movemask_ps(reinterpret_cast<__m256>(m << 31)));
#endif
#if defined(__SSE2__)
        if constexpr (N == 4)
            return unsigned(_mm_movemask_ps(reinterpret_cast<__m128>(m << 31)));
#endif
        unsigned b = 0;
        for (int i = 0; i < N; ++i)
            b |= unsigned(m[i] & 1) << i;
        return b;
    }
    // Lanes of the block starting at column xb that lie in x0 .. x1.
    static I in_span(int xb, int x0, int x1)
    {
        I const x = iota() + splat(xb);
        return (x >= splat(x0)) & (x <= splat(x1));
    }
    // base[index] for every lane; every index lies within the array. One
    // gather instruction where the set has it.
    static F gather(float const* base, I index)
    {
#if defined(__AVX512F__)
        // The masked form: the plain one trips a false uninitialised warning.
        if constexpr (N == 16)
            return reinterpret_cast<F>(_mm512_mask_i32gather_ps(_mm512_setzero_ps(), static_cast<__mmask16>(0xFFFF),
                                                                reinterpret_cast<__m512i>(index), base, 4));
#endif
#if defined(__AVX2__)
        if constexpr (N == 8) {
            alignas(32) std::int32_t at[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), reinterpret_cast<__m256i>(index));
            auto const four = [&](int k) {
                __m128 v = _mm_load_ss(base + at[k]);
                v = _mm_insert_ps(v, _mm_load_ss(base + at[k + 1]), 0x10);
                v = _mm_insert_ps(v, _mm_load_ss(base + at[k + 2]), 0x20);
                return _mm_insert_ps(v, _mm_load_ss(base + at[k + 3]), 0x30);
            };
            return reinterpret_cast<F>(_mm256_insertf128_ps(_mm256_castps128_ps256(four(0)), four(4), 1));
        }
#endif
        F out;
        for (int i = 0; i < N; ++i)
            out[i] = base[index[i]];
        return out;
    }
    // base[index] and base[index + 1] for every lane, both within the array:
    // one gather of float pairs per half of the lanes where the set has it.
    static void gather_pairs(float const* base, I index, F& first, F& second)
    {
#if defined(__AVX512F__)
        if constexpr (N == 16) {
            // The masked forms: the plain ones trip false uninitialised warnings.
            __m512i const i = reinterpret_cast<__m512i>(index);
            __m512i const none = _mm512_setzero_si512();
            __mmask8 const all = 0xFF;
            __m256i const low = _mm512_maskz_extracti64x4_epi64(all, i, 0);
            __m256i const high = _mm512_maskz_extracti64x4_epi64(all, i, 1);
            __m512 const lo = _mm512_castsi512_ps(_mm512_mask_i32gather_epi64(none, all, low, base, 4));
            __m512 const hi = _mm512_castsi512_ps(_mm512_mask_i32gather_epi64(none, all, high, base, 4));
            __m512i const even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
            __m512i const odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
            first = reinterpret_cast<F>(_mm512_permutex2var_ps(lo, even, hi));
            second = reinterpret_cast<F>(_mm512_permutex2var_ps(lo, odd, hi));
            return;
        }
#endif
#if defined(__AVX2__)
        if constexpr (N == 8) {
            alignas(32) std::int32_t at[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), reinterpret_cast<__m256i>(index));
            auto const two = [&](int k) {
                __m128 const first = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<__m64 const*>(base + at[k]));
                return _mm_loadh_pi(first, reinterpret_cast<__m64 const*>(base + at[k + 1]));
            };
            __m256 const lo = _mm256_insertf128_ps(_mm256_castps128_ps256(two(0)), two(2), 1);
            __m256 const hi = _mm256_insertf128_ps(_mm256_castps128_ps256(two(4)), two(6), 1);
            // Within each 128-bit half: the evens, then the odds; then the
            // halves' 64-bit parts put in order.
            __m256 const evens = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
            __m256 const odds = _mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
            auto const in_order = [](__m256 v) {
                return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), _MM_SHUFFLE(3, 1, 2, 0)));
            };
            first = reinterpret_cast<F>(in_order(evens));
            second = reinterpret_cast<F>(in_order(odds));
            return;
        }
#endif
        for (int k = 0; k < N; ++k) {
            first[k] = base[index[k]];
            second[k] = base[index[k] + 1];
        }
    }
    typedef std::uint8_t Bytes __attribute__((vector_size(N)));
    // N bytes widened to lanes: one instruction where the set has it, where
    // the generic conversion takes the bytes out one by one.
    static I load_bytes(std::uint8_t const* p)
    {
#if defined(__AVX512F__)
        if constexpr (N == 16) {
            // The masked form: the plain one trips a false uninitialised warning.
            __m128i const bytes = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
            return reinterpret_cast<I>(_mm512_maskz_cvtepu8_epi32(static_cast<__mmask16>(0xFFFF), bytes));
        }
#endif
#if defined(__AVX2__)
        if constexpr (N == 8)
            return reinterpret_cast<I>(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<__m128i const*>(p))));
#endif
#if defined(__SSE2__)
        if constexpr (N == 4) {
            std::int32_t w;
            std::memcpy(&w, p, sizeof w);
            __m128i const zero = _mm_setzero_si128();
            return reinterpret_cast<I>(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(w), zero), zero));
        }
#endif
        Bytes v;
        std::memcpy(&v, p, sizeof v);
        return __builtin_convertvector(v, I);
    }

    // The colours are interleaved, three floats a cell: N cells are three
    // vectors, and channel c of lane i is float 3 i + c of them.
    static I channel_index(int c, int part)
    {
        I m = {};
        for (int i = 0; i < N; ++i) {
            int const g = 3 * i + c;
            // part 0 picks from the first two vectors, part 1 adds the third.
            m[i] = part == 0 ? (g < 2 * N ? g : 0) : (g < 2 * N ? i : N + g - 2 * N);
        }
        return m;
    }
    // Four cells' worth of 128 bits from each of a, b and c (floats 0-3,
    // 4-7, 8-11 of the cells' twelve) taken apart into channels, and put
    // together again: within each 128-bit half, so that with AVX the low
    // halves hold cells 0-3 and the high halves cells 4-7. Two-source
    // shuffles across halves are single instructions only from AVX-512 on.
#if defined(__SSE2__)
    template <int Imm, class X>
    static X shuffle_halves(X a, X b)
    {
#if defined(__AVX__)
        if constexpr (sizeof(X) == 32)
            return _mm256_shuffle_ps(a, b, Imm);
        else
#endif
            return _mm_shuffle_ps(a, b, Imm);
    }
    template <class X>
    static void split_channels(X a, X b, X c, X& x, X& y, X& z)
    {
        X const xy = shuffle_halves<_MM_SHUFFLE(2, 1, 3, 2)>(b, c); // x2 y2 x3 y3
        X const yz = shuffle_halves<_MM_SHUFFLE(1, 0, 2, 1)>(a, b); // y0 z0 y1 z1
        x = shuffle_halves<_MM_SHUFFLE(2, 0, 3, 0)>(a, xy);
        y = shuffle_halves<_MM_SHUFFLE(3, 1, 2, 0)>(yz, xy);
        z = shuffle_halves<_MM_SHUFFLE(3, 0, 3, 1)>(yz, c);
    }
    template <class X>
    static void join_channels(X x, X y, X z, X& a, X& b, X& c)
    {
        X const xy = shuffle_halves<_MM_SHUFFLE(2, 0, 2, 0)>(x, y); // x0 x2 y0 y2
        X const yz = shuffle_halves<_MM_SHUFFLE(3, 1, 3, 1)>(y, z); // y1 y3 z1 z3
        X const zx = shuffle_halves<_MM_SHUFFLE(3, 1, 2, 0)>(z, x); // z0 z2 x1 x3
        a = shuffle_halves<_MM_SHUFFLE(2, 0, 2, 0)>(xy, zx);
        b = shuffle_halves<_MM_SHUFFLE(3, 1, 2, 0)>(yz, xy);
        c = shuffle_halves<_MM_SHUFFLE(3, 1, 3, 1)>(zx, yz);
    }
#endif
#if defined(__AVX__)
    // Floats p[0..3] in the low half, p[h..h + 3] in the high one; and back.
    static __m256 load_halves(float const* p, int h)
    {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + h), 1);
    }
    static void store_halves(float* p, int h, __m256 v)
    {
        _mm_storeu_ps(p, _mm256_castps256_ps128(v));
        _mm_storeu_ps(p + h, _mm256_extractf128_ps(v, 1));
    }
#endif

#if defined(__AVX512F__)
    // Lane numbers of the sixteen-lane permutes below, worked out by the
    // compiler: clang computes the index loops above anew on every call.
    struct alignas(64) Lanes16
    {
        std::int32_t v[16];
    };
    static constexpr Lanes16 channel_lanes(int c, int part)
    {
        Lanes16 m{};
        for (int i = 0; i < 16; ++i) {
            int const g = 3 * i + c;
            m.v[i] = part == 0 ? (g < 32 ? g : 0) : (g < 32 ? i : 16 + g - 32);
        }
        return m;
    }
    static constexpr Lanes16 word_lanes(int k, int part)
    {
        Lanes16 m{};
        for (int j = 0; j < 16; ++j) {
            int const g = k * 16 + j;
            int const c = g % 3;
            int const i = g / 3;
            m.v[j] = part == 0 ? (c < 2 ? c * 16 + i : 0) : (c < 2 ? j : 16 + i);
        }
        return m;
    }
    static constexpr Lanes16 pair_lanes(int part)
    {
        Lanes16 m{};
        for (int j = 0; j < 16; ++j)
            m.v[j] = part < 2 ? 2 * j + part : part == 2 ? (j & 1) * 16 + j / 2 : (j & 1) * 16 + (16 + j) / 2;
        return m;
    }
    static __m512i lanes(Lanes16 const& m) { return _mm512_load_si512(m.v); }
#endif

    static void load_channels(float const* p, F out[3])
    {
#if defined(__AVX512F__)
        if constexpr (N == 16) {
            static constexpr Lanes16 k[3][2] = {{channel_lanes(0, 0), channel_lanes(0, 1)},
                                                {channel_lanes(1, 0), channel_lanes(1, 1)},
                                                {channel_lanes(2, 0), channel_lanes(2, 1)}};
            __m512 const a = _mm512_loadu_ps(p);
            __m512 const b = _mm512_loadu_ps(p + 16);
            __m512 const c = _mm512_loadu_ps(p + 32);
            for (int i = 0; i < 3; ++i)
                out[i] = reinterpret_cast<F>(
                    _mm512_permutex2var_ps(_mm512_permutex2var_ps(a, lanes(k[i][0]), b), lanes(k[i][1]), c));
            return;
        }
#endif
#if defined(__AVX__)
        if constexpr (N == 8) {
            __m256 x, y, z;
            split_channels(load_halves(p, 12), load_halves(p + 4, 12), load_halves(p + 8, 12), x, y, z);
            out[0] = reinterpret_cast<F>(x);
            out[1] = reinterpret_cast<F>(y);
            out[2] = reinterpret_cast<F>(z);
            return;
        }
#endif
#if defined(__SSE2__)
        if constexpr (N == 4) {
            __m128 x, y, z;
            split_channels(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _mm_loadu_ps(p + 8), x, y, z);
            out[0] = reinterpret_cast<F>(x);
            out[1] = reinterpret_cast<F>(y);
            out[2] = reinterpret_cast<F>(z);
            return;
        }
#endif
        F v[3];
        std::memcpy(v, p, sizeof v);
        for (int c = 0; c < 3; ++c)
            out[c] = shuffle(shuffle(v[0], v[1], channel_index(c, 0)), v[2], channel_index(c, 1));
    }
    // Float j of vector k is channel (k N + j) % 3 of lane (k N + j) / 3.
    static I word_index(int k, int part)
    {
        I m = {};
        for (int j = 0; j < N; ++j) {
            int const g = k * N + j;
            int const c = g % 3;
            int const i = g / 3;
            m[j] = part == 0 ? (c < 2 ? c * N + i : 0) : (c < 2 ? j : N + i);
        }
        return m;
    }
    static void store_channels(float* p, F const in[3])
    {
#if defined(__AVX512F__)
        if constexpr (N == 16) {
            static constexpr Lanes16 k[3][2] = {{word_lanes(0, 0), word_lanes(0, 1)},
                                                {word_lanes(1, 0), word_lanes(1, 1)},
                                                {word_lanes(2, 0), word_lanes(2, 1)}};
            __m512 const x = reinterpret_cast<__m512>(in[0]);
            __m512 const y = reinterpret_cast<__m512>(in[1]);
            __m512 const z = reinterpret_cast<__m512>(in[2]);
            for (int i = 0; i < 3; ++i)
                _mm512_storeu_ps(p + 16 * i, _mm512_permutex2var_ps(_mm512_permutex2var_ps(x, lanes(k[i][0]), y),
                                                                    lanes(k[i][1]), z));
            return;
        }
#endif
#if defined(__AVX__)
        if constexpr (N == 8) {
            __m256 a, b, c;
            join_channels(reinterpret_cast<__m256>(in[0]), reinterpret_cast<__m256>(in[1]),
                          reinterpret_cast<__m256>(in[2]), a, b, c);
            store_halves(p, 12, a);
            store_halves(p + 4, 12, b);
            store_halves(p + 8, 12, c);
            return;
        }
#endif
#if defined(__SSE2__)
        if constexpr (N == 4) {
            __m128 a, b, c;
            join_channels(reinterpret_cast<__m128>(in[0]), reinterpret_cast<__m128>(in[1]),
                          reinterpret_cast<__m128>(in[2]), a, b, c);
            _mm_storeu_ps(p, a);
            _mm_storeu_ps(p + 4, b);
            _mm_storeu_ps(p + 8, c);
            return;
        }
#endif
        F v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = shuffle(shuffle(in[0], in[1], word_index(k, 0)), in[2], word_index(k, 1));
        std::memcpy(p, v, sizeof v);
    }
    // N cells of two interleaved floats (the velocity's u and v): two
    // vectors, taken apart as the colours are.
    static void load_pairs(float const* p, F& first, F& second)
    {
#if defined(__AVX512F__)
        if constexpr (N == 16) {
            static constexpr Lanes16 even = pair_lanes(0);
            static constexpr Lanes16 odd = pair_lanes(1);
            __m512 const a = _mm512_loadu_ps(p);
            __m512 const b = _mm512_loadu_ps(p + 16);
            first = reinterpret_cast<F>(_mm512_permutex2var_ps(a, lanes(even), b));
            second = reinterpret_cast<F>(_mm512_permutex2var_ps(a, lanes(odd), b));
            return;
        }
#endif
#if defined(__AVX__)
        if constexpr (N == 8) {
            // Cells 0-1 and 4-5 in a, 2-3 and 6-7 in b.
            __m256 const a = load_halves(p, 8);
            __m256 const b = load_halves(p + 4, 8);
            first = reinterpret_cast<F>(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            second = reinterpret_cast<F>(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            return;
        }
#endif
#if defined(__SSE2__)
        if constexpr (N == 4) {
            __m128 const a = _mm_loadu_ps(p);
            __m128 const b = _mm_loadu_ps(p + 4);
            first = reinterpret_cast<F>(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            second = reinterpret_cast<F>(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            return;
        }
#endif
        F v[2];
        std::memcpy(v, p, sizeof v);
        I even = {}, odd = {};
        for (int i = 0; i < N; ++i) {
            even[i] = 2 * i;
            odd[i] = 2 * i + 1;
        }
        first = shuffle(v[0], v[1], even);
        second = shuffle(v[0], v[1], odd);
    }
    // The other way: N cells' two floats interleaved again.
    static void store_pairs(float* p, F first, F second)
    {
#if defined(__AVX512F__)
        if constexpr (N == 16) {
            static constexpr Lanes16 low = pair_lanes(2);
            static constexpr Lanes16 high = pair_lanes(3);
            __m512 const f = reinterpret_cast<__m512>(first);
            __m512 const s = reinterpret_cast<__m512>(second);
            _mm512_storeu_ps(p, _mm512_permutex2var_ps(f, lanes(low), s));
            _mm512_storeu_ps(p + 16, _mm512_permutex2var_ps(f, lanes(high), s));
            return;
        }
#endif
#if defined(__AVX__)
        if constexpr (N == 8) {
            __m256 const f = reinterpret_cast<__m256>(first);
            __m256 const s = reinterpret_cast<__m256>(second);
            store_halves(p, 8, _mm256_unpacklo_ps(f, s));
            store_halves(p + 4, 8, _mm256_unpackhi_ps(f, s));
            return;
        }
#endif
#if defined(__SSE2__)
        if constexpr (N == 4) {
            __m128 const f = reinterpret_cast<__m128>(first);
            __m128 const s = reinterpret_cast<__m128>(second);
            _mm_storeu_ps(p, _mm_unpacklo_ps(f, s));
            _mm_storeu_ps(p + 4, _mm_unpackhi_ps(f, s));
            return;
        }
#endif
        I low = {}, high = {};
        for (int j = 0; j < N; ++j) {
            low[j] = (j & 1) * N + j / 2;
            high[j] = (j & 1) * N + (N + j) / 2;
        }
        F const v[2] = {shuffle(first, second, low), shuffle(first, second, high)};
        std::memcpy(p, v, sizeof v);
    }
    // The square root of every lane in double precision, one instruction a
    // register where the set has it.
    static D sqrt(D x)
    {
#if defined(__AVX512F__)
        if constexpr (N == 16) {
            __m512d h[2];
            std::memcpy(h, &x, sizeof x);
            for (__m512d& r : h)
                r = _mm512_mask_sqrt_pd(r, static_cast<__mmask8>(0xFF), r);
            std::memcpy(&x, h, sizeof x);
            return x;
        }
#endif
#if defined(__AVX__)
        if constexpr (N == 8) {
            __m256d h[2];
            std::memcpy(h, &x, sizeof x);
            for (__m256d& r : h)
                r = _mm256_sqrt_pd(r);
            std::memcpy(&x, h, sizeof x);
            return x;
        }
#endif
#if defined(__SSE2__)
        if constexpr (N == 4) {
            __m128d h[2];
            std::memcpy(h, &x, sizeof x);
            for (__m128d& r : h)
                r = _mm_sqrt_pd(r);
            std::memcpy(&x, h, sizeof x);
            return x;
        }
#endif
        for (int i = 0; i < N; ++i)
            x[i] = __builtin_sqrt(x[i]);
        return x;
    }
    // The plain engine's trace_back (fluid_engine_cpp_geometry.h) lane by
    // lane for the cells xb .. xb + N - 1 of row y: the cell b of the point
    // x - u, y - v kept within [0, xMax] x [0, yMax] (not a number lands on
    // 0), and the bilinear weights of b, b + 1, b + stride, b + stride + 1.
    struct Trace
    {
        I b;
        F w00, w10, w01, w11;
    };
    static Trace trace_back(int xb, int y, F u, F v, int stride, float xMax, float yMax)
    {
        F const one = splat(1.0f);
        F const sx = min(splat(xMax), max(F{}, __builtin_convertvector(iota() + splat(xb), F) - u));
        F const sy = min(splat(yMax), max(F{}, splat(float(y)) - v));
        I const ix = L::trunc_to_int(sx);
        I const iy = L::trunc_to_int(sy);
        F const fx = sx - L::to_float(ix);
        F const fy = sy - L::to_float(iy);
        return {iy * splat(stride) + ix, (one - fx) * (one - fy), fx * (one - fy), (one - fx) * fy, fx * fy};
    }
    // fluid_opacity lane by lane: the entry trunc(a) below 3000, 1 from 3000
    // up and for not a number, 0 for 0 and less.
    static F opacity(float const* table, F a)
    {
        I const below = a < splat(3000.0f);
        I const inside = below & (a > F{});
        F const t = gather(table, L::trunc_to_int(sel(inside, a, F{})));
        return sel(below, sel(inside, t, F{}), splat(1.0f));
    }
    // std::min and std::max lane by lane, bit for bit.
    static F min(F a, F b) { return sel(b < a, b, a); }
    static F max(F a, F b) { return sel(a < b, b, a); }
};

} // namespace VELLORA_ISA
} // namespace fluid_simdmp
