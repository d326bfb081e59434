// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_simdmp_dry_rows_impl.h"

fluid_simdmp::DryRows fluid_simdmp::make_dry_rows_baseline()
{
    return make_dry_rows<4>();
}
