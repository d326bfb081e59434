// Compiled with AVX-512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_distribute_rows_impl.h"

PlainDistributeRows make_plain_distribute_rows_avx512()
{
#if defined(__AVX512F__)
    return {&fluid_distribute_rows::distribute_blocks<16>, &fluid_distribute_rows::pull_blocks<16>};
#else
    return make_plain_distribute_rows_baseline();
#endif
}
