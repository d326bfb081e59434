#include "parameters/float_mode.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#include <pmmintrin.h>
#define VELLORA_HAS_MXCSR 1
#endif

#ifdef _OPENMP
#include <omp.h>
#endif

void enable_flush_to_zero()
{
#ifdef VELLORA_HAS_MXCSR
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
}

bool is_flush_to_zero_enabled()
{
#ifdef VELLORA_HAS_MXCSR
    return _MM_GET_FLUSH_ZERO_MODE() == _MM_FLUSH_ZERO_ON
        && _MM_GET_DENORMALS_ZERO_MODE() == _MM_DENORMALS_ZERO_ON;
#else
    return true;
#endif
}

void enable_flush_to_zero_in_openmp_workers()
{
    enable_flush_to_zero();
#ifdef _OPENMP
    int const n = omp_get_max_threads();
#pragma omp parallel num_threads(n)
    enable_flush_to_zero();
#endif
}
