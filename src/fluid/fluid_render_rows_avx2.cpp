// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_render_rows_impl.h"

PlainRenderRows make_plain_render_rows_avx2()
{
#if defined(__AVX2__)
    return {&fluid_render_rows::render_blocks<8>};
#else
    return make_plain_render_rows_baseline();
#endif
}
