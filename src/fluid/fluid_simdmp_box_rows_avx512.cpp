// Compiled with AVX512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_simdmp_box_rows_impl.h"

fluid_simdmp::BoxRows fluid_simdmp::make_box_rows_avx512()
{
#if defined(__AVX512F__)
    return make_box_rows<16>();
#else
    return make_box_rows_baseline();
#endif
}
