// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "common/painter/images/mix_rows_impl.h"

mix_rows::Table mix_rows::make_table_avx2()
{
#if defined(__AVX2__)
    return make_table<8>();
#else
    return make_table_baseline();
#endif
}
