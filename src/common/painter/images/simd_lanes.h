#pragma once

// N pixels at a time in vector registers, as GCC vector types: the lanes of
// pixel_math.h for the row loops. Included only by the translation units of
// the row loops, each compiled for its instruction set (isa_namespace.h keeps
// their copies apart).

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "common/painter/images/isa_namespace.h"

namespace pixel_math {
inline namespace VELLORA_ISA {

// The byte shuffle that copies byte k of each 32-bit pixel into all four of
// its bytes: word w of each 128-bit lane reads byte 4w + k.
constexpr int spread_word(int k, int w) { return int(unsigned(4 * w + k) * 0x01010101u); }

template <int N>
struct VectorLanes;

#define VELLORA_VECTOR_LANES(NN, FUSED, ROUNDING, TERNARY, MASKED)                        \
    template <>                                                                           \
    struct VectorLanes<NN>                                                                \
    {                                                                                     \
        static constexpr int kCount = NN;                                                 \
        /* Whether any logic function of three vectors is one instruction. */            \
        static constexpr bool kTernaryLogic = TERNARY;                                    \
        /* Whether a select of 32-bit lanes on a comparison is one test into a */         \
        /* mask register and one blend, cheaper than a branch that may miss. */           \
        static constexpr bool kMaskedSelect = MASKED;                                     \
        /* Whether fused_multiply_add is there: a true one, never a contraction. */       \
        static constexpr bool kFused = FUSED;                                             \
        /* Whether mulhrs is there, one instruction. */                                   \
        static constexpr bool kRoundingMultiply = ROUNDING;                               \
        typedef float F __attribute__((vector_size(4 * NN)));                             \
        typedef std::int32_t I __attribute__((vector_size(4 * NN)));                      \
        typedef std::uint32_t U __attribute__((vector_size(4 * NN)));                     \
        typedef double D __attribute__((vector_size(8 * NN)));                            \
        typedef std::uint16_t H __attribute__((vector_size(4 * NN)));                     \
        typedef std::uint8_t B __attribute__((vector_size(4 * NN)));                      \
                                                                                          \
        static I trunc_to_int(F x) { return __builtin_convertvector(x, I); }              \
        static F to_float(I x) { return __builtin_convertvector(x, F); }                  \
        static D widen(F x) { return __builtin_convertvector(x, D); }                     \
        static F narrow(D x) { return __builtin_convertvector(x, F); }                    \
        static I as_int(U x) { return reinterpret_cast<I>(x); }                           \
        static U as_uint(I x) { return reinterpret_cast<U>(x); }                          \
        static H as_halves(U x) { return reinterpret_cast<H>(x); }                        \
        static U as_words(H x) { return reinterpret_cast<U>(x); }                         \
        static B as_bytes(U x) { return reinterpret_cast<B>(x); }                         \
        static U bytes_as_words(B x) { return reinterpret_cast<U>(x); }                   \
        static F sqrt(F x);                                                               \
        /* x rounded toward zero; for |x| < 2^31 only, where it equals */                 \
        /* to_float(trunc_to_int(x)). */                                                  \
        static F truncate(F x);                                                           \
        /* x * y + z rounded once. */                                                     \
        static F fused_multiply_add(F x, F y, F z);                                       \
        /* The high 16 bits of each product. */                                           \
        static H mulhi(H a, H b);                                                         \
        /* (a b + 2^14) >> 15 of each product, for a and b below 2^15. */                 \
        static H mulhrs(H a, H b);                                                        \
        /* Bytewise a + b, at most 255. */                                                \
        static B adds(B a, B b);                                                          \
        /* Each word's low byte in all four of its bytes (the word is below 256). */      \
        static U spread_low_byte(U a);                                                    \
        /* Each word's top byte as the value of its high 16-bit half, the rest 0. */      \
        static U alpha_to_high_half(U a);                                                 \
        /* Each word's top byte as the value of both its 16-bit halves. */               \
        static U alpha_to_both_halves(U a);                                               \
        /* Byte 0, 2 or 3 of each word in all four of its bytes, the rest ignored. */    \
        static U spread_byte_0(U a);                                                      \
        static U spread_byte_2(U a);                                                      \
        static U spread_byte_3(U a);                                                      \
        /* The high 16-bit half of each word of a, the low half of b's. */                \
        static U high_halves_with(U a, U b);                                              \
        /* Whether every bit is 0. */                                                     \
        static bool all_zero(U a);                                                        \
        /* Whether some 16-bit half of a equals its peer in b. */                         \
        static bool any_half_equal(H a, H b);                                             \
    };

#if defined(__FMA__)
#define VELLORA_FUSED true
#else
#define VELLORA_FUSED false
#endif
#if defined(__SSSE3__)
VELLORA_VECTOR_LANES(4, VELLORA_FUSED, true, false, false)
#else
VELLORA_VECTOR_LANES(4, VELLORA_FUSED, false, false, false)
#endif
#if defined(__AVX2__)
VELLORA_VECTOR_LANES(8, VELLORA_FUSED, true, false, false)
#else
VELLORA_VECTOR_LANES(8, VELLORA_FUSED, false, false, false)
#endif
#undef VELLORA_FUSED
#if defined(__AVX512F__) && defined(__AVX512BW__)
VELLORA_VECTOR_LANES(16, true, true, true, true)
#elif defined(__AVX512F__)
VELLORA_VECTOR_LANES(16, true, false, true, true)
#else
VELLORA_VECTOR_LANES(16, false, false, false, false)
#endif

#undef VELLORA_VECTOR_LANES

#if defined(__SSE__) || defined(__x86_64__)
inline VectorLanes<4>::F VectorLanes<4>::sqrt(F x) { return reinterpret_cast<F>(_mm_sqrt_ps(reinterpret_cast<__m128>(x))); }
#else
inline VectorLanes<4>::F VectorLanes<4>::sqrt(F x)
{
    for (int i = 0; i < 4; ++i)
        x[i] = __builtin_sqrtf(x[i]);
    return x;
}
#endif

#if defined(__AVX__)
inline VectorLanes<8>::F VectorLanes<8>::sqrt(F x) { return reinterpret_cast<F>(_mm256_sqrt_ps(reinterpret_cast<__m256>(x))); }
#endif

#if defined(__AVX512F__)
inline VectorLanes<16>::F VectorLanes<16>::sqrt(F x)
{
    // The masked form: the plain one trips a false uninitialised warning.
    __m512 const v = reinterpret_cast<__m512>(x);
    return reinterpret_cast<F>(_mm512_mask_sqrt_ps(v, static_cast<__mmask16>(0xFFFF), v));
}
#endif

#if defined(__FMA__)
inline VectorLanes<4>::F VectorLanes<4>::fused_multiply_add(F x, F y, F z)
{
    return reinterpret_cast<F>(_mm_fmadd_ps(reinterpret_cast<__m128>(x), reinterpret_cast<__m128>(y),
                                            reinterpret_cast<__m128>(z)));
}
inline VectorLanes<8>::F VectorLanes<8>::fused_multiply_add(F x, F y, F z)
{
    return reinterpret_cast<F>(_mm256_fmadd_ps(reinterpret_cast<__m256>(x), reinterpret_cast<__m256>(y),
                                               reinterpret_cast<__m256>(z)));
}
#endif

#if defined(__AVX512F__)
inline VectorLanes<16>::F VectorLanes<16>::fused_multiply_add(F x, F y, F z)
{
    return reinterpret_cast<F>(_mm512_fmadd_ps(reinterpret_cast<__m512>(x), reinterpret_cast<__m512>(y),
                                               reinterpret_cast<__m512>(z)));
}
#endif

#if defined(__AVX512F__)
inline VectorLanes<16>::F VectorLanes<16>::truncate(F x)
{
    // The masked form, as for sqrt.
    __m512 const v = reinterpret_cast<__m512>(x);
    return reinterpret_cast<F>(
        _mm512_mask_roundscale_ps(v, static_cast<__mmask16>(0xFFFF), v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}
#else
inline VectorLanes<16>::F VectorLanes<16>::truncate(F x) { return to_float(trunc_to_int(x)); }
#endif
#if defined(__AVX__)
inline VectorLanes<8>::F VectorLanes<8>::truncate(F x)
{
    return reinterpret_cast<F>(_mm256_round_ps(reinterpret_cast<__m256>(x), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}
#else
inline VectorLanes<8>::F VectorLanes<8>::truncate(F x) { return to_float(trunc_to_int(x)); }
#endif
#if defined(__SSE4_1__)
inline VectorLanes<4>::F VectorLanes<4>::truncate(F x)
{
    return reinterpret_cast<F>(_mm_round_ps(reinterpret_cast<__m128>(x), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}
#else
inline VectorLanes<4>::F VectorLanes<4>::truncate(F x) { return to_float(trunc_to_int(x)); }
#endif

// 16-bit multiply-high and saturating byte addition, which the vector
// extensions cannot spell.
#if defined(__SSE2__)
inline VectorLanes<4>::H VectorLanes<4>::mulhi(H a, H b)
{
    return reinterpret_cast<H>(_mm_mulhi_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
inline VectorLanes<4>::B VectorLanes<4>::adds(B a, B b)
{
    return reinterpret_cast<B>(_mm_adds_epu8(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
#else
inline VectorLanes<4>::H VectorLanes<4>::mulhi(H a, H b)
{
    for (int i = 0; i < 8; ++i)
        a[i] = static_cast<std::uint16_t>((std::uint32_t(a[i]) * b[i]) >> 16);
    return a;
}
inline VectorLanes<4>::B VectorLanes<4>::adds(B a, B b)
{
    return a + (b < B(~a) ? b : B(~a));
}
#endif
inline VectorLanes<4>::U VectorLanes<4>::spread_low_byte(U a)
{
    U const b = a | (a << 8);
    return b | (b << 16);
}

#if defined(__SSSE3__)
inline VectorLanes<4>::H VectorLanes<4>::mulhrs(H a, H b)
{
    return reinterpret_cast<H>(_mm_mulhrs_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
#endif

#if defined(__AVX2__)
inline VectorLanes<8>::H VectorLanes<8>::mulhrs(H a, H b)
{
    return reinterpret_cast<H>(_mm256_mulhrs_epi16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
}
inline VectorLanes<8>::H VectorLanes<8>::mulhi(H a, H b)
{
    return reinterpret_cast<H>(_mm256_mulhi_epu16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
}
inline VectorLanes<8>::B VectorLanes<8>::adds(B a, B b)
{
    return reinterpret_cast<B>(_mm256_adds_epu8(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
}
template <int K>
inline VectorLanes<8>::U spread_byte_256(VectorLanes<8>::U a)
{
    __m256i const m = _mm256_setr_epi32(spread_word(K, 0), spread_word(K, 1), spread_word(K, 2), spread_word(K, 3),
                                        spread_word(K, 0), spread_word(K, 1), spread_word(K, 2), spread_word(K, 3));
    return reinterpret_cast<VectorLanes<8>::U>(_mm256_shuffle_epi8(reinterpret_cast<__m256i>(a), m));
}
inline VectorLanes<8>::U VectorLanes<8>::spread_low_byte(U a) { return spread_byte_256<0>(a); }
#endif

#if defined(__AVX512BW__)
inline VectorLanes<16>::H VectorLanes<16>::mulhrs(H a, H b)
{
    return reinterpret_cast<H>(_mm512_mulhrs_epi16(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)));
}
inline VectorLanes<16>::H VectorLanes<16>::mulhi(H a, H b)
{
    return reinterpret_cast<H>(_mm512_mulhi_epu16(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)));
}
inline VectorLanes<16>::B VectorLanes<16>::adds(B a, B b)
{
    return reinterpret_cast<B>(_mm512_adds_epu8(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)));
}
template <int K>
inline VectorLanes<16>::U spread_byte_512(VectorLanes<16>::U a)
{
    __m512i const m = _mm512_setr_epi32(spread_word(K, 0), spread_word(K, 1), spread_word(K, 2), spread_word(K, 3),
                                        spread_word(K, 0), spread_word(K, 1), spread_word(K, 2), spread_word(K, 3),
                                        spread_word(K, 0), spread_word(K, 1), spread_word(K, 2), spread_word(K, 3),
                                        spread_word(K, 0), spread_word(K, 1), spread_word(K, 2), spread_word(K, 3));
    return reinterpret_cast<VectorLanes<16>::U>(_mm512_shuffle_epi8(reinterpret_cast<__m512i>(a), m));
}
inline VectorLanes<16>::U VectorLanes<16>::spread_low_byte(U a) { return spread_byte_512<0>(a); }
#endif

// A byte multiply-add moves the alpha where a shift would: in the row loops
// the shift and shuffle units are the busy ones, the multipliers are not.
#if defined(__SSSE3__)
inline VectorLanes<4>::U VectorLanes<4>::alpha_to_high_half(U a)
{
    return reinterpret_cast<U>(_mm_maddubs_epi16(reinterpret_cast<__m128i>(a), _mm_set1_epi32(0x01000000)));
}
#else
inline VectorLanes<4>::U VectorLanes<4>::alpha_to_high_half(U a) { return (a >> 8) & 0x00FF0000u; }
#endif
#if defined(__AVX2__)
inline VectorLanes<8>::U VectorLanes<8>::alpha_to_high_half(U a)
{
    return reinterpret_cast<U>(_mm256_maddubs_epi16(reinterpret_cast<__m256i>(a), _mm256_set1_epi32(0x01000000)));
}
#else
inline VectorLanes<8>::U VectorLanes<8>::alpha_to_high_half(U a) { return (a >> 8) & 0x00FF0000u; }
#endif
#if defined(__AVX512BW__)
inline VectorLanes<16>::U VectorLanes<16>::alpha_to_high_half(U a)
{
    return reinterpret_cast<U>(_mm512_maddubs_epi16(reinterpret_cast<__m512i>(a), _mm512_set1_epi32(0x01000000)));
}
#else
inline VectorLanes<16>::U VectorLanes<16>::alpha_to_high_half(U a) { return (a >> 8) & 0x00FF0000u; }
#endif

// One shuffle where the instruction set has it: left to itself the compiler
// spreads the byte with a 32-bit multiply.
#if defined(__SSSE3__)
inline VectorLanes<4>::U VectorLanes<4>::alpha_to_both_halves(U a)
{
    B const m = {3, 0x80, 3, 0x80, 7, 0x80, 7, 0x80, 11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80};
    return reinterpret_cast<U>(_mm_shuffle_epi8(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(m)));
}
#else
inline VectorLanes<4>::U VectorLanes<4>::alpha_to_both_halves(U a) { return (a >> 24) | ((a >> 8) & 0x00FF0000u); }
#endif
#if defined(__AVX2__)
inline VectorLanes<8>::U VectorLanes<8>::alpha_to_both_halves(U a)
{
    B const m = {3, 0x80, 3, 0x80, 7, 0x80, 7, 0x80, 11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80,
                 3, 0x80, 3, 0x80, 7, 0x80, 7, 0x80, 11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80};
    return reinterpret_cast<U>(_mm256_shuffle_epi8(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(m)));
}
#else
inline VectorLanes<8>::U VectorLanes<8>::alpha_to_both_halves(U a) { return (a >> 24) | ((a >> 8) & 0x00FF0000u); }
#endif
#if defined(__AVX512BW__)
inline VectorLanes<16>::U VectorLanes<16>::alpha_to_both_halves(U a)
{
    B const m = {3, 0x80, 3, 0x80, 7, 0x80, 7, 0x80, 11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80,
                 3, 0x80, 3, 0x80, 7, 0x80, 7, 0x80, 11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80,
                 3, 0x80, 3, 0x80, 7, 0x80, 7, 0x80, 11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80,
                 3, 0x80, 3, 0x80, 7, 0x80, 7, 0x80, 11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80};
    return reinterpret_cast<U>(_mm512_shuffle_epi8(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(m)));
}
#else
inline VectorLanes<16>::U VectorLanes<16>::alpha_to_both_halves(U a) { return (a >> 24) | ((a >> 8) & 0x00FF0000u); }
#endif

// One shuffle each where the instruction set has it, two or three shifts
// and masks elsewhere.
#if defined(__SSSE3__)
inline VectorLanes<4>::U VectorLanes<4>::spread_byte_0(U a)
{
    B const m = {0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12};
    return reinterpret_cast<U>(_mm_shuffle_epi8(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(m)));
}
inline VectorLanes<4>::U VectorLanes<4>::spread_byte_2(U a)
{
    B const m = {2, 2, 2, 2, 6, 6, 6, 6, 10, 10, 10, 10, 14, 14, 14, 14};
    return reinterpret_cast<U>(_mm_shuffle_epi8(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(m)));
}
inline VectorLanes<4>::U VectorLanes<4>::spread_byte_3(U a)
{
    B const m = {3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
    return reinterpret_cast<U>(_mm_shuffle_epi8(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(m)));
}
#else
inline VectorLanes<4>::U VectorLanes<4>::spread_byte_0(U a) { return spread_low_byte(a & 0xFFu); }
inline VectorLanes<4>::U VectorLanes<4>::spread_byte_2(U a) { return spread_low_byte((a >> 16) & 0xFFu); }
inline VectorLanes<4>::U VectorLanes<4>::spread_byte_3(U a) { return spread_low_byte(a >> 24); }
#endif
#if defined(__AVX2__)
inline VectorLanes<8>::U VectorLanes<8>::spread_byte_0(U a) { return spread_low_byte(a); }
inline VectorLanes<8>::U VectorLanes<8>::spread_byte_2(U a) { return spread_byte_256<2>(a); }
inline VectorLanes<8>::U VectorLanes<8>::spread_byte_3(U a) { return spread_byte_256<3>(a); }
#else
inline VectorLanes<8>::U VectorLanes<8>::spread_byte_0(U a) { return spread_low_byte(a & 0xFFu); }
inline VectorLanes<8>::U VectorLanes<8>::spread_byte_2(U a) { return spread_low_byte((a >> 16) & 0xFFu); }
inline VectorLanes<8>::U VectorLanes<8>::spread_byte_3(U a) { return spread_low_byte(a >> 24); }
#endif
#if defined(__AVX512BW__)
inline VectorLanes<16>::U VectorLanes<16>::spread_byte_0(U a) { return spread_low_byte(a); }
inline VectorLanes<16>::U VectorLanes<16>::spread_byte_2(U a) { return spread_byte_512<2>(a); }
inline VectorLanes<16>::U VectorLanes<16>::spread_byte_3(U a) { return spread_byte_512<3>(a); }
#else
inline VectorLanes<16>::U VectorLanes<16>::spread_byte_0(U a) { return spread_low_byte(a & 0xFFu); }
inline VectorLanes<16>::U VectorLanes<16>::spread_byte_2(U a) { return spread_low_byte((a >> 16) & 0xFFu); }
inline VectorLanes<16>::U VectorLanes<16>::spread_byte_3(U a) { return spread_low_byte(a >> 24); }
#endif

// One blend where the instruction set has it, a mask and an or elsewhere
// (AVX-512 pairs its alphas without it).
#if defined(__SSE4_1__)
inline VectorLanes<4>::U VectorLanes<4>::high_halves_with(U a, U b)
{
    return reinterpret_cast<U>(_mm_blend_epi16(reinterpret_cast<__m128i>(b), reinterpret_cast<__m128i>(a), 0xAA));
}
#else
inline VectorLanes<4>::U VectorLanes<4>::high_halves_with(U a, U b) { return (a & 0xFFFF0000u) | (b & 0xFFFFu); }
#endif
#if defined(__AVX2__)
inline VectorLanes<8>::U VectorLanes<8>::high_halves_with(U a, U b)
{
    return reinterpret_cast<U>(_mm256_blend_epi16(reinterpret_cast<__m256i>(b), reinterpret_cast<__m256i>(a), 0xAA));
}
#else
inline VectorLanes<8>::U VectorLanes<8>::high_halves_with(U a, U b) { return (a & 0xFFFF0000u) | (b & 0xFFFFu); }
#endif

// all_zero lane by lane, where the instruction set has no test.
template <int N, class U>
inline bool lanes_all_zero(U a)
{
    std::uint32_t any = 0;
    for (int i = 0; i < N; ++i)
        any |= a[i];
    return any == 0;
}

#if defined(__SSE4_1__)
inline bool VectorLanes<4>::all_zero(U a) { return _mm_testz_si128(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(a)); }
#elif defined(__SSE2__)
inline bool VectorLanes<4>::all_zero(U a)
{
    __m128i const v = reinterpret_cast<__m128i>(a);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
}
#else
inline bool VectorLanes<4>::all_zero(U a) { return lanes_all_zero<4>(a); }
#endif
#if defined(__AVX__)
inline bool VectorLanes<8>::all_zero(U a)
{
    return _mm256_testz_si256(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(a));
}
#else
inline bool VectorLanes<8>::all_zero(U a) { return lanes_all_zero<8>(a); }
#endif
#if defined(__AVX512F__)
inline bool VectorLanes<16>::all_zero(U a)
{
    __m512i const v = reinterpret_cast<__m512i>(a);
    return _mm512_test_epi32_mask(v, v) == 0;
}
#else
inline bool VectorLanes<16>::all_zero(U a) { return lanes_all_zero<16>(a); }
#endif

// The comparison's mask tested as it is: through all_zero the compiler
// turns it into a vector first.
#if defined(__AVX512BW__)
inline bool VectorLanes<16>::any_half_equal(H a, H b)
{
    return _mm512_cmpeq_epi16_mask(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)) != 0;
}
#else
inline bool VectorLanes<16>::any_half_equal(H a, H b) { return !all_zero(as_words(reinterpret_cast<H>(a == b))); }
#endif
inline bool VectorLanes<8>::any_half_equal(H a, H b) { return !all_zero(as_words(reinterpret_cast<H>(a == b))); }
inline bool VectorLanes<4>::any_half_equal(H a, H b) { return !all_zero(as_words(reinterpret_cast<H>(a == b))); }

} // namespace VELLORA_ISA
} // namespace pixel_math
