// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_diffuse_rows_impl.h"

PlainDiffuseRows make_plain_diffuse_rows_baseline()
{
    return {&fluid_diffuse_rows::diffuse_blocks<4>, &fluid_diffuse_rows::diffuse_light_blocks<4>};
}
