#include "fluid/fluid_simdmp_box_rows.h"

fluid_simdmp::BoxRows const& fluid_simdmp::box_rows(InstructionSet set)
{
    return table_for<BoxRows>(set, &make_box_rows_baseline, &make_box_rows_avx2, &make_box_rows_avx512);
}
