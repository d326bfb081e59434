// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_simdmp_velocity_rows_impl.h"

fluid_simdmp::VelocityRows fluid_simdmp::make_velocity_rows_baseline()
{
    return make_velocity_rows<4>();
}
