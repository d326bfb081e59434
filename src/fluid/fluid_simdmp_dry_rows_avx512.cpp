// Compiled with AVX512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_simdmp_dry_rows_impl.h"

fluid_simdmp::DryRows fluid_simdmp::make_dry_rows_avx512()
{
#if defined(__AVX512F__)
    return make_dry_rows<16>();
#else
    return make_dry_rows_baseline();
#endif
}
