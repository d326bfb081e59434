#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define VELLORA_FLUID_SSE 1
#endif

// std::max and std::min of two floats, bit for bit (NaN and signed zeros
// included), without a jump: the compiler turns float maxima into branches,
// which data-dependent cells such as the transport's pulls keep mispredicting.
inline float fluid_max(float a, float b)
{
#ifdef VELLORA_FLUID_SSE
    // maxss gives its first operand when that is the greater, else its second.
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(b), _mm_set_ss(a)));
#else
    return a < b ? b : a;
#endif
}

inline float fluid_min(float a, float b)
{
#ifdef VELLORA_FLUID_SSE
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(b), _mm_set_ss(a)));
#else
    return b < a ? b : a;
#endif
}

// a limited to [lo, hi] as std::min(std::max(a, lo), hi).
inline float fluid_clamp(float a, float lo, float hi)
{
    return fluid_min(fluid_max(a, lo), hi);
}
