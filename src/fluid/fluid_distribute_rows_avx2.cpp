// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_distribute_rows_impl.h"

PlainDistributeRows make_plain_distribute_rows_avx2()
{
#if defined(__AVX2__)
    return {&fluid_distribute_rows::distribute_blocks<8>, &fluid_distribute_rows::pull_blocks<8>};
#else
    return make_plain_distribute_rows_baseline();
#endif
}
