// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_distribute_rows_impl.h"

PlainDistributeRows make_plain_distribute_rows_baseline()
{
    return {&fluid_distribute_rows::distribute_blocks<4>, &fluid_distribute_rows::pull_blocks<4>};
}
