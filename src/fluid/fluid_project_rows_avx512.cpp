// Compiled with AVX-512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_project_rows_impl.h"

PlainProjectRows make_plain_project_rows_avx512()
{
#if defined(__AVX512F__)
    return fluid_project_rows::project_rows<16>();
#else
    return make_plain_project_rows_baseline();
#endif
}
