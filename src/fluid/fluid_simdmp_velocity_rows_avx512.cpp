// Compiled with AVX512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_simdmp_velocity_rows_impl.h"

fluid_simdmp::VelocityRows fluid_simdmp::make_velocity_rows_avx512()
{
#if defined(__AVX512F__)
    return make_velocity_rows<16>();
#else
    return make_velocity_rows_baseline();
#endif
}
