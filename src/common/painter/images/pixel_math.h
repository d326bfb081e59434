#pragma once

#include <cmath>
#include <cstdint>

#include "common/painter/images/isa_namespace.h"

// Arithmetic shared by the blend modes and the colour conversions: pixel
// values are single-precision floats on the 0..255 scale.
//
// The per-pixel formulas are written once, as templates over a "lanes" type
// L that supplies the value types (L::F float, L::I int32, L::U uint32,
// L::D double) and the few operations whose spelling differs between one
// pixel at a time (ScalarLanes, below) and several pixels in vector
// registers (VectorLanes<N>, simd_lanes.h). Everything else is ordinary
// operators and ?: selects, which mean the same for both, so the vector
// loops produce exactly the bits of the per-pixel functions.
namespace pixel_math {
inline namespace VELLORA_ISA {

// 1/255 and 2/255 as single-precision constants; a division by 255 is a
// multiplication by k.
constexpr float k = 0.003921569f;
constexpr float k2 = 0.007843138f;
// k2 widened, for the terms that are multiplied in double precision.
constexpr double k2d = double(k2);

// Minimum and maximum that keep the second operand when the comparison is
// unordered, so a NaN never survives a clamp (the semantics of the SSE
// instructions as well).
template <class T>
VELLORA_PIXEL_INLINE T min_of(T x, T y) { return x < y ? x : y; }
template <class T>
VELLORA_PIXEL_INLINE T max_of(T x, T y) { return x > y ? x : y; }
// The same against a constant of the element type.
template <class T, class C>
VELLORA_PIXEL_INLINE T min_c(T x, C c) { return x < c ? x : c; }
template <class T, class C>
VELLORA_PIXEL_INLINE T max_c(T x, C c) { return x > c ? x : c; }

struct ScalarLanes
{
    using F = float;
    using I = std::int32_t;
    using U = std::uint32_t;
    using D = double;
    // No fused multiply-add: the formulas take their double-precision forms.
    static constexpr bool kFused = false;
    static constexpr bool kRoundingMultiply = false;

    static I trunc_to_int(F x) { return static_cast<I>(x); }
    static F to_float(I x) { return static_cast<F>(x); }
    static D widen(F x) { return static_cast<D>(x); }
    static F narrow(D x) { return static_cast<F>(x); }
    static I as_int(U x) { return static_cast<I>(x); }
    static U as_uint(I x) { return static_cast<U>(x); }
    static F sqrt(F x) { return std::sqrt(x); }
    // x rounded toward zero, for |x| < 2^31.
    static F truncate(F x) { return to_float(trunc_to_int(x)); }
};

// The float just below one half. x + kBelowHalf, rounded to float and then
// toward zero, gives the nearest whole number of x with halves going up for
// every float x > -1 below 2^31 (checked over all of them): at x = n + 1/2
// the sum rounds up to n + 1, just below it the sum stays below n + 1. Plain
// + 0.5 fails at 0.49999997, where the sum rounds up to 1.
constexpr float kBelowHalf = 0.49999997f;

// The nearest whole number of x > -1, halves up: the same as adding 0.5 in
// double precision and truncating.
template <class L>
VELLORA_PIXEL_INLINE typename L::I nearest(typename L::F x)
{
    return L::trunc_to_int(x + kBelowHalf);
}

inline int nearest(float x) { return nearest<ScalarLanes>(x); }

// nearest as a float, for a caller that goes on in floats, for
// -kBelowHalf <= x < 2^31 (L::truncate), where the sum is never below zero
// and so no lane gives -0.
template <class L>
VELLORA_PIXEL_INLINE typename L::F nearest_value(typename L::F x)
{
    return L::truncate(x + kBelowHalf);
}

// x / 255 for a whole number x in 0..255 held in a float, rounded once: the
// same bits as the double-precision product x * (1 / 255.0) narrowed (the
// tests check every byte), without leaving single precision.
template <class L>
VELLORA_PIXEL_INLINE typename L::F byte_fraction(typename L::F x)
{
    return x / 255.0f;
}

// Channels of pixel words 0xAARRGGBB.
template <class L>
VELLORA_PIXEL_INLINE typename L::I blue_of(typename L::U w) { return L::as_int(w & 0xFFu); }
template <class L>
VELLORA_PIXEL_INLINE typename L::I green_of(typename L::U w) { return L::as_int((w >> 8) & 0xFFu); }
template <class L>
VELLORA_PIXEL_INLINE typename L::I red_of(typename L::U w) { return L::as_int((w >> 16) & 0xFFu); }
template <class L>
VELLORA_PIXEL_INLINE typename L::I alpha_of(typename L::U w) { return L::as_int(w >> 24); }
template <class L>
VELLORA_PIXEL_INLINE typename L::U make_word(typename L::I b, typename L::I g, typename L::I r, typename L::I a)
{
    return L::as_uint(b) | (L::as_uint(g) << 8) | (L::as_uint(r) << 16) | (L::as_uint(a) << 24);
}

} // namespace VELLORA_ISA
} // namespace pixel_math
