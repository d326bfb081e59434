// Compiled with AVX-512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_dry_rows_impl.h"

PlainDryRows make_plain_dry_rows_avx512()
{
#if defined(__AVX512F__)
    return {&fluid_dry_rows::dry_blocks<16>};
#else
    return make_plain_dry_rows_baseline();
#endif
}
