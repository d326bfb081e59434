// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_shade_rows_impl.h"

ShadeRows make_shade_rows_baseline()
{
    return fluid_shade_rows::shade_rows<4>();
}
