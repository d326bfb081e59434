// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_simdmp_velocity_rows_impl.h"

fluid_simdmp::VelocityRows fluid_simdmp::make_velocity_rows_avx2()
{
#if defined(__AVX2__)
    return make_velocity_rows<8>();
#else
    return make_velocity_rows_baseline();
#endif
}
