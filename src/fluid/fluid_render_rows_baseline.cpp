// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_render_rows_impl.h"

PlainRenderRows make_plain_render_rows_baseline()
{
    return {&fluid_render_rows::render_blocks<4>};
}
