// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_shade_rows_impl.h"

ShadeRows make_shade_rows_avx2()
{
#if defined(__AVX2__)
    return fluid_shade_rows::shade_rows<8>();
#else
    return make_shade_rows_baseline();
#endif
}
