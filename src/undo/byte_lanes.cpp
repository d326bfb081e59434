#include "undo/byte_lanes.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void split_byte_lanes(std::uint8_t* lanes, std::size_t stride, std::uint8_t const* words, std::size_t count)
{
    std::uint8_t* const l0 = lanes;
    std::uint8_t* const l1 = lanes + stride;
    std::uint8_t* const l2 = lanes + 2 * stride;
    std::uint8_t* const l3 = lanes + 3 * stride;
    std::size_t k = 0;
#if defined(__SSE2__)
    // Sixteen cells at a time: each byte shifted down and masked in its
    // word, then packed to bytes (no value exceeds 255, so the signed
    // 32-to-16 packing is exact).
    __m128i const low = _mm_set1_epi32(0xFF);
    auto lane = [low](__m128i a, __m128i b, __m128i c, __m128i d, int shift) {
        __m128i const count = _mm_cvtsi32_si128(shift);
        __m128i const ab = _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(a, count), low),
                                           _mm_and_si128(_mm_srl_epi32(b, count), low));
        __m128i const cd = _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(c, count), low),
                                           _mm_and_si128(_mm_srl_epi32(d, count), low));
        return _mm_packus_epi16(ab, cd);
    };
    for (; k + 16 <= count; k += 16) {
        auto const* in = reinterpret_cast<__m128i const*>(words + k * 4);
        __m128i const a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
        __m128i const c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(l0 + k), lane(a, b, c, d, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(l1 + k), lane(a, b, c, d, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(l2 + k), lane(a, b, c, d, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(l3 + k), lane(a, b, c, d, 24));
    }
#endif
    for (; k < count; ++k) {
        std::uint32_t w;
        std::memcpy(&w, words + k * 4, 4);
        l0[k] = std::uint8_t(w);
        l1[k] = std::uint8_t(w >> 8);
        l2[k] = std::uint8_t(w >> 16);
        l3[k] = std::uint8_t(w >> 24);
    }
}

void join_byte_lanes(std::uint8_t* words, std::uint8_t const* lanes, std::size_t stride, std::size_t count)
{
    std::uint8_t const* const l0 = lanes;
    std::uint8_t const* const l1 = lanes + stride;
    std::uint8_t const* const l2 = lanes + 2 * stride;
    std::uint8_t const* const l3 = lanes + 3 * stride;
    std::size_t k = 0;
#if defined(__SSE2__)
    // Lanes 0 and 1, 2 and 3 interleaved to byte pairs, then the pairs to
    // words: little-endian words as the cells hold them.
    for (; k + 16 <= count; k += 16) {
        __m128i const b0 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(l0 + k));
        __m128i const b1 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(l1 + k));
        __m128i const b2 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(l2 + k));
        __m128i const b3 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(l3 + k));
        __m128i const p01lo = _mm_unpacklo_epi8(b0, b1), p01hi = _mm_unpackhi_epi8(b0, b1);
        __m128i const p23lo = _mm_unpacklo_epi8(b2, b3), p23hi = _mm_unpackhi_epi8(b2, b3);
        auto* out = reinterpret_cast<__m128i*>(words + k * 4);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(p01lo, p23lo));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(p01lo, p23lo));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(p01hi, p23hi));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(p01hi, p23hi));
    }
#endif
    for (; k < count; ++k) {
        std::uint32_t const w = std::uint32_t(l0[k]) | std::uint32_t(l1[k]) << 8 | std::uint32_t(l2[k]) << 16
                                | std::uint32_t(l3[k]) << 24;
        std::memcpy(words + k * 4, &w, 4);
    }
}
