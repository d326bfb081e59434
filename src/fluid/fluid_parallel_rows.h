#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "common/painter/images/row_partition.h"
#include "fluid/fluid_thread_pool.h"
#include "parameters/float_mode.h"

#ifdef _OPENMP
#include <omp.h>
#endif

// Rows per chunk of a parallel fluid pass. The chunks are fixed by the rows
// alone and handed to the members as they come free, so a member that loses
// its core to another program holds up one chunk, not a share of the pass.
constexpr int kFluidRowChunk = 8;

// Hands the chunks 0 .. chunks - 1 of a pass to the fluid threads of the
// calling thread's team, each member taking the next chunk as it comes
// free: member(ParallelPieces& chunks) runs once on each member, chunks.Take()
// giving its next chunk or -1. The members there are depend on timing, the
// chunks do not.
template <class Member>
void fluid_parallel_members(int chunks, Member const& member)
{
    FluidThreadPool::Shared().Run(std::min(fluid_team_size(), chunks), chunks, member);
}

// Calls f(y) for every row y0 .. y1 on the fluid threads, in chunks of
// kFluidRowChunk rows taken as members come free. For passes whose rows
// write only their own cells and read nothing another row of the same pass
// writes: the result is the same for any thread count and any timing. Every
// thread that runs rows flushes denormals, the calling one included when it
// runs them alone.
template <class Fn>
void fluid_parallel_rows(int y0, int y1, Fn&& f)
{
    int const rows = y1 - y0 + 1;
    if (rows <= 0)
        return;
    int const chunks = (rows + kFluidRowChunk - 1) / kFluidRowChunk;
    fluid_parallel_members(chunks, [&](ParallelPieces& take) {
        for (int c = take.Take(); c >= 0; c = take.Take()) {
            int const a = y0 + c * kFluidRowChunk;
            int const e = std::min(a + kFluidRowChunk - 1, y1);
            for (int y = a; y <= e; ++y)
                f(y);
        }
    });
}

// Calls chunk(c) for every c of 0 .. chunks - 1 on the fluid threads, each
// member taking the next c as it comes free, and folds the values they give
// with combine, starting from init: first within each member, then across
// the members in whatever order they finish. Only for a combine whose result
// does not depend on that order (a maximum, the union of boxes).
template <class T, class Chunk, class Combine>
T fluid_parallel_chunks_combined(int chunks, T init, Chunk const& chunk, Combine const& combine)
{
    if (chunks <= 0)
        return init;
    T result = init;
    std::mutex merge;
    fluid_parallel_members(chunks, [&](ParallelPieces& take) {
        T mine = init;
        bool any = false;
        for (int c = take.Take(); c >= 0; c = take.Take()) {
            mine = combine(mine, chunk(c));
            any = true;
        }
        if (!any)
            return;
        std::lock_guard<std::mutex> lock(merge);
        result = combine(result, mine);
    });
    return result;
}

// fluid_parallel_rows for a pass whose rows each give a value: the values are
// folded with combine, starting from init, first within each member's
// chunks of rows, then across the members in whatever order they finish.
// Only for a combine whose result does not depend on that order.
template <class T, class Row, class Combine>
T fluid_parallel_rows_combined(int y0, int y1, T init, Row const& row, Combine const& combine)
{
    int const rows = y1 - y0 + 1;
    if (rows <= 0)
        return init;
    int const chunks = (rows + kFluidRowChunk - 1) / kFluidRowChunk;
    return fluid_parallel_chunks_combined(
        chunks, init,
        [&](int c) {
            int const a = y0 + c * kFluidRowChunk;
            int const e = std::min(a + kFluidRowChunk - 1, y1);
            T mine = init;
            for (int y = a; y <= e; ++y)
                mine = combine(mine, row(y));
            return mine;
        },
        combine);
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
    // Bands of a fixed height: several times the reach, so that the halos
    // cost little, and short enough that a member that loses its core holds
    // up little of the pass. The last band takes the rows left over.
    int const bands = rows / std::max(16 * reach, 32);
    if (bands > 1 && fluid_team_size() > 1) {
        State const start = state;
        FluidCount done;
        std::mutex merging;
        fluid_parallel_members(bands, [&](ParallelPieces& take) {
            State own = start;
            for (int k = take.Take(); k >= 0; k = take.Take()) {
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
                done.Increment();
            }
            // Asleep, not spinning, while a band is still out with a member
            // that may have lost its core.
            done.WaitAtLeast(bands);
            then(own);
            std::lock_guard<std::mutex> lock(merging);
            merge(state, own);
        });
        return;
    }
    (void)halo;
    (void)merge;
    enable_flush_to_zero();
    for (int y = y0; y <= y1; ++y)
        row(state, y, y0 - reach, y1 + reach, false);
    then(state);
}
