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

// For a pass whose rows also write cells up to reach rows above and below
// their own, where the order of those writes does not matter (marks that
// are only ever set). The rows go in bands, taken by the team as they come,
// with no wait between them: a band writes only its own rows, so
// row(state, y, lo, hi, seam) does row y's work but sets cells in rows
// lo .. hi only, and halo(y, lo, hi) does just what row y sets in rows
// lo .. hi, for the reach rows of the next band up and down. lo and hi are
// the band's rows, widened by reach at the ends of y0 .. y1, where no band
// lies beyond; seam says that row y is the first of a band below another,
// whose rows run at the same time. Once every band is done, each member
// calls then(copy), for work that follows the bands on the same team. Each
// member works on its own copy of state and hands it to merge(state, copy)
// at the end, one member at a time in any order; a team of one runs the
// rows in order on state itself, as one band, then then(state).
template <class State, class Row, class Halo, class Then, class Merge>
void fluid_parallel_row_bands(int y0, int y1, int reach, State& state, Row const& row, Halo const& halo,
                              Then const& then, Merge const& merge)
{
    int const rows = y1 - y0 + 1;
    if (rows <= 0)
        return;
#ifdef _OPENMP
    int const team = omp_get_max_threads();
    // A few bands per member, so that one that loses its core holds up
    // little of the pass; each several times the reach, so that the halos
    // cost little.
    int const bands = std::min(rows / std::max(8 * reach, 8), 4 * team);
    if (team > 1 && bands > 1) {
        State const start = state;
#pragma omp parallel num_threads(std::min(team, bands))
        {
            enable_flush_to_zero();
            State own = start;
#pragma omp for schedule(dynamic, 1)
            for (int k = 0; k < bands; ++k) {
                RowBlock const b = row_block(rows, bands, k);
                int const a = y0 + b.start;
                int const e = a + b.count - 1;
                int const lo = k == 0 ? a - reach : a;
                int const hi = k == bands - 1 ? e + reach : e;
                for (int y = std::max(a - reach, y0); y < a; ++y)
                    halo(y, lo, hi);
                for (int y = a; y <= e; ++y)
                    row(own, y, lo, hi, k > 0 && y == a);
                for (int y = e + 1; y <= std::min(e + reach, y1); ++y)
                    halo(y, lo, hi);
            }
            then(own);
#pragma omp critical(fluid_parallel_row_bands)
            merge(state, own);
        }
        return;
    }
#endif
    (void)halo;
    (void)merge;
    enable_flush_to_zero();
    for (int y = y0; y <= y1; ++y)
        row(state, y, y0 - reach, y1 + reach, false);
    then(state);
}
