// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_simdmp_box_rows_impl.h"

fluid_simdmp::BoxRows fluid_simdmp::make_box_rows_baseline()
{
    return make_box_rows<4>();
}
