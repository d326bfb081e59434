// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_dry_rows_impl.h"

PlainDryRows make_plain_dry_rows_avx2()
{
#if defined(__AVX2__)
    return {&fluid_dry_rows::dry_blocks<8>};
#else
    return make_plain_dry_rows_baseline();
#endif
}
