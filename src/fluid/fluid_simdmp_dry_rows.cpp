#include "fluid/fluid_simdmp_dry_rows.h"

#include <cmath>

fluid_simdmp::DryRows const& fluid_simdmp::dry_rows(InstructionSet set)
{
    return table_for<DryRows>(set, &make_dry_rows_baseline, &make_dry_rows_avx2, &make_dry_rows_avx512);
}

namespace {

// The smallest float whose double value is at least bound.
float float_at_least(double bound)
{
    float f = float(bound);
    if (double(f) < bound)
        f = std::nextafter(f, 1.0f);
    return f;
}

} // namespace

float fluid_simdmp::dry_water_threshold()
{
    return float_at_least(1e-8);
}

float fluid_simdmp::dry_flow_threshold()
{
    return float_at_least(0.001);
}
