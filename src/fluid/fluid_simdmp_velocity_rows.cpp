#include "fluid/fluid_simdmp_velocity_rows.h"

fluid_simdmp::VelocityRows const& fluid_simdmp::velocity_rows(InstructionSet set)
{
    return table_for<VelocityRows>(set, &make_velocity_rows_baseline, &make_velocity_rows_avx2,
                                   &make_velocity_rows_avx512);
}
