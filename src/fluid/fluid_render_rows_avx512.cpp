// Compiled with AVX-512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_render_rows_impl.h"

PlainRenderRows make_plain_render_rows_avx512()
{
#if defined(__AVX512F__)
    return {&fluid_render_rows::render_blocks<16>};
#else
    return make_plain_render_rows_baseline();
#endif
}
