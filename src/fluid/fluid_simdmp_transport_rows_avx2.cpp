// Compiled with AVX2 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_simdmp_transport_rows_impl.h"

fluid_simdmp::TransportRows fluid_simdmp::make_transport_rows_avx2()
{
#if defined(__AVX2__)
    return make_transport_rows<8>();
#else
    return make_transport_rows_baseline();
#endif
}
