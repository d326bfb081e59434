// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_simdmp_box_rows_impl.h"

fluid_simdmp::BoxRows fluid_simdmp::make_box_rows_avx2()
{
#if defined(__AVX2__)
    return make_box_rows<8>();
#else
    return make_box_rows_baseline();
#endif
}
