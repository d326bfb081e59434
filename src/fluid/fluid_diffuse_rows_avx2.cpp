// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_diffuse_rows_impl.h"

PlainDiffuseRows make_plain_diffuse_rows_avx2()
{
#if defined(__AVX2__)
    return {&fluid_diffuse_rows::diffuse_blocks<8>, &fluid_diffuse_rows::diffuse_light_blocks<8>};
#else
    return make_plain_diffuse_rows_baseline();
#endif
}
