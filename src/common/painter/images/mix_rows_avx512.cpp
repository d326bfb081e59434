// Compiled with AVX-512 (see CMakeLists.txt); called only when the processor has it.
#include "common/painter/images/mix_rows_impl.h"

mix_rows::Table mix_rows::make_table_avx512()
{
#if defined(__AVX512F__) && defined(__AVX512BW__)
    return make_table<16>();
#else
    return make_table_baseline();
#endif
}
