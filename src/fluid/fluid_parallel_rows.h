#pragma once

#include <cstdint>

#include "common/painter/images/row_partition.h"
#include "parameters/float_mode.h"

#ifdef _OPENMP
#include <omp.h>
#endif

// Calls f(y) for every row y0 .. y1 on the OpenMP team, each thread taking
// one contiguous block of rows fixed by the row and thread counts alone. For
// passes whose rows write only their own cells and read nothing another row
// of the same pass writes: the result is the same for any thread count.
template <class Fn>
void fluid_parallel_rows(int y0, int y1, Fn&& f)
{
    int const rows = y1 - y0 + 1;
    if (rows <= 0)
        return;
#ifdef _OPENMP
    if (rows > 1 && omp_get_max_threads() > 1) {
#pragma omp parallel
        {
            enable_flush_to_zero();
            RowBlock const b = row_block(rows, omp_get_num_threads(), omp_get_thread_num());
            for (int i = 0; i < b.count; ++i)
                f(y0 + b.start + i);
        }
        return;
    }
#endif
    for (int y = y0; y <= y1; ++y)
        f(y);
}
