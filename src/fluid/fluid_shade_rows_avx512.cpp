// Compiled with AVX-512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_shade_rows_impl.h"

ShadeRows make_shade_rows_avx512()
{
#if defined(__AVX512F__)
    return fluid_shade_rows::shade_rows<16>();
#else
    return make_shade_rows_baseline();
#endif
}
