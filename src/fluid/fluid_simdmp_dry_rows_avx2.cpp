// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_simdmp_dry_rows_impl.h"

fluid_simdmp::DryRows fluid_simdmp::make_dry_rows_avx2()
{
#if defined(__AVX2__)
    return make_dry_rows<8>();
#else
    return make_dry_rows_baseline();
#endif
}
