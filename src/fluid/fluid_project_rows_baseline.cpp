// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_project_rows_impl.h"

PlainProjectRows make_plain_project_rows_baseline()
{
    return fluid_project_rows::project_rows<4>();
}
