// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_dry_rows_impl.h"

PlainDryRows make_plain_dry_rows_baseline()
{
    return {&fluid_dry_rows::dry_blocks<4>};
}
