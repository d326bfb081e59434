// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_advect_rows_impl.h"

PlainAdvectRows make_plain_advect_rows_baseline()
{
    return {&fluid_advect_rows::advect_blocks<4>};
}
