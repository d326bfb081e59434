// Compiled with AVX-512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_diffuse_rows_impl.h"

PlainDiffuseRows make_plain_diffuse_rows_avx512()
{
#if defined(__AVX512F__)
    return {&fluid_diffuse_rows::diffuse_blocks<16>, &fluid_diffuse_rows::diffuse_light_blocks<16>};
#else
    return make_plain_diffuse_rows_baseline();
#endif
}
