// Compiled for the processor's baseline: SSE2 on x86-64, plain code elsewhere.
#include "fluid/fluid_simdmp_transport_rows_impl.h"

fluid_simdmp::TransportRows fluid_simdmp::make_transport_rows_baseline()
{
    return make_transport_rows<4>();
}
