// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_advect_rows_impl.h"

PlainAdvectRows make_plain_advect_rows_avx2()
{
#if defined(__AVX2__)
    return {&fluid_advect_rows::advect_blocks<8>};
#else
    return make_plain_advect_rows_baseline();
#endif
}
