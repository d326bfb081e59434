// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_project_rows_impl.h"

PlainProjectRows make_plain_project_rows_avx2()
{
#if defined(__AVX2__)
    return fluid_project_rows::project_rows<8>();
#else
    return make_plain_project_rows_baseline();
#endif
}
