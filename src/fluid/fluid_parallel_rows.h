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
// of the same pass writes: the result is the same for any thread count. A
// region of few cells runs on the calling thread, where a team costs more
// than it saves.
template <class Fn>
void fluid_parallel_rows(int y0, int y1, std::int64_t cellsPerRow, Fn&& f)
{
    int const rows = y1 - y0 + 1;
    if (rows <= 0)
        return;
    constexpr std::int64_t kSerialCells = 16384;
#ifdef _OPENMP
    if (rows > 1 && std::int64_t(rows) * cellsPerRow > kSerialCells && omp_get_max_threads() > 1) {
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
    (void)cellsPerRow;
    for (int y = y0; y <= y1; ++y)
        f(y);
}
