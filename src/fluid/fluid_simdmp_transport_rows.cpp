#include "fluid/fluid_simdmp_transport_rows.h"

#include <algorithm>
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

fluid_simdmp::GatherReach fluid_simdmp::gather_reach(float largest, int width, int height)
{
    // A departure point x - dx is rounded to a float: it may lie up to half
    // a unit in the last place of the largest coordinate further out than
    // the displacement. Its corner column trunc(x - dx) then lies from
    // ceil(reach) columns before x to floor(reach) after it, and its corners
    // one column further right.
    double const coordinate = double(std::max(width + 16, height + 1)) + double(largest);
    double const reach = std::min(double(largest) + coordinate * 0x1p-23, double(kFarReach));
    return GatherReach{int(std::floor(reach)) + 1, int(std::ceil(reach))};
}
