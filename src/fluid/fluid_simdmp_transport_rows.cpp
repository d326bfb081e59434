#include "fluid/fluid_simdmp_transport_rows.h"

#include <cmath>

fluid_simdmp::TransportRows const& fluid_simdmp::transport_rows(InstructionSet set)
{
    return table_for<TransportRows>(set, &make_transport_rows_baseline, &make_transport_rows_avx2,
                                    &make_transport_rows_avx512);
}

float fluid_simdmp::colour_threshold()
{
    float f = float(1e-5);
    if (double(f) < 1e-5)
        f = std::nextafter(f, 1.0f);
    return f;
}
