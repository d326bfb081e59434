// Compiled with AVX-512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_advect_rows_impl.h"

PlainAdvectRows make_plain_advect_rows_avx512()
{
#if defined(__AVX512F__)
    return {&fluid_advect_rows::advect_blocks<16>};
#else
    return make_plain_advect_rows_baseline();
#endif
}
