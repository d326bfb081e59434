// Compiled with AVX512 (see CMakeLists.txt); called only when the processor has it.
#include "fluid/fluid_simdmp_transport_rows_impl.h"

fluid_simdmp::TransportRows fluid_simdmp::make_transport_rows_avx512()
{
#if defined(__AVX512F__)
    return make_transport_rows<16>();
#else
    return make_transport_rows_baseline();
#endif
}
