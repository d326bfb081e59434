#pragma once

#include <algorithm>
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
// Every thread that runs rows flushes denormals, the calling one included
// when it runs them alone.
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
    enable_flush_to_zero();
    for (int y = y0; y <= y1; ++y)
        f(y);
}

// fluid_parallel_rows for a pass whose rows each give a value: the values are
// folded with combine, starting from init, first within each thread's block,
// then across the blocks in whatever order the threads finish. Only for a
// combine whose result does not depend on that order (a maximum, the union
// of boxes).
template <class T, class Row, class Combine>
T fluid_parallel_rows_combined(int y0, int y1, T init, Row const& row, Combine const& combine)
{
    int const rows = y1 - y0 + 1;
    if (rows <= 0)
        return init;
#ifdef _OPENMP
    if (rows > 1 && omp_get_max_threads() > 1) {
        T result = init;
#pragma omp parallel
        {
            enable_flush_to_zero();
            RowBlock const b = row_block(rows, omp_get_num_threads(), omp_get_thread_num());
            T mine = init;
            for (int i = 0; i < b.count; ++i)
                mine = combine(mine, row(y0 + b.start + i));
#pragma omp critical(fluid_parallel_rows_combined)
            result = combine(result, mine);
        }
        return result;
    }
#endif
    enable_flush_to_zero();
    T result = init;
    for (int y = y0; y <= y1; ++y)
        result = combine(result, row(y));
    return result;
}

// The largest of the values the rows give, and 0 when none is larger.
template <class Row>
float fluid_parallel_rows_max(int y0, int y1, Row const& row)
{
    return fluid_parallel_rows_combined(y0, y1, 0.0f, row, [](float a, float b) { return std::max(a, b); });
}
