#pragma once

#include <algorithm>
#include <atomic>
#include <memory>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "parameters/bounding_box.h"
#include "parameters/float_mode.h"

// Runs an in-place pass over a box on the OpenMP team while every cell still
// sees exactly what the row-major loop shows it: the new values of the cell
// to its left and of the three above, the old ones of the cell to its right
// and of the three below.
//
// Rows go to the team round robin; each row is walked in tiles of columns,
// left to right, and a tile starts only once the row above has finished the
// tile to its right. Row y - k has then finished k + 1 tiles past the one row
// y works on, and row y + k has not started the k + 1 tiles before it; with
// tiles at least 6 columns wide, no cell of another row within 6 rows and 6
// columns is running at the same time, so writes that reach 3 cells around
// a cell stay in the row-major order too.
namespace fluid_wavefront {

// How many tiles each row of a wavefront has finished, one cache line a row.
class RowProgress
{
public:
    // Rows 0 .. rows - 1, all at 0 tiles. Keeps its memory for the next use.
    void Reset(int rows);
    void Publish(int row, int tiles) { mRows[row].tiles.store(tiles, std::memory_order_release); }
    // Waits until row has finished at least tiles tiles and returns how many
    // it has; gives the core away while it waits, since the team may be
    // larger than the free cores.
    int WaitFor(int row, int tiles) const;

private:
    struct alignas(64) Slot
    {
        std::atomic<int> tiles{0};
    };
    std::unique_ptr<Slot[]> mRows;
    int mCapacity = 0;
};

// The calling thread's progress, reused by its wavefronts.
RowProgress& thread_progress();

// The team a parallel region started here would get.
int team_size();

// Calls tile(state, y, x0, x1) for every tile of the box: columns box.x0 +
// i * tileWidth .. min(that + tileWidth - 1, box.x1). Each member of the team
// works on its own copy of state, made before any tile runs, and hands it to
// merge(state, copy) at the end, one member at a time in any order: the
// state must gather (a box union, a flag), never depend on the order. A
// team of one runs the plain row-major loop on state itself.
template <class State, class Tile, class Merge>
void run(BoundingBox<int> const& box, int tileWidth, State& state, Tile const& tile, Merge const& merge)
{
    if (box.IsEmpty() || tileWidth < 1)
        return;
    int const rows = box.y1 - box.y0 + 1;
    int const tiles = (box.x1 - box.x0) / tileWidth + 1;
    int const team = std::min(team_size(), rows);
    if (team <= 1) {
        for (int y = box.y0; y <= box.y1; ++y)
            for (int x = box.x0; x <= box.x1; x += tileWidth)
                tile(state, y, x, std::min(x + tileWidth - 1, box.x1));
        return;
    }

    RowProgress& progress = thread_progress();
    progress.Reset(rows);
    State const start = state;
#pragma omp parallel num_threads(team)
    {
        enable_flush_to_zero();
#ifdef _OPENMP
        int const member = omp_get_thread_num();
        int const members = omp_get_num_threads();
#else
        int const member = 0;
        int const members = 1;
#endif
        State own = start;
        for (int r = member; r < rows; r += members) {
            int const y = box.y0 + r;
            // What the row above was last seen to have finished: while it
            // is far enough ahead, its progress is not read again.
            int above = r > 0 ? 0 : tiles;
            for (int t = 0; t < tiles; ++t) {
                int const need = std::min(t + 2, tiles);
                if (above < need)
                    above = progress.WaitFor(r - 1, need);
                int const x = box.x0 + t * tileWidth;
                tile(own, y, x, std::min(x + tileWidth - 1, box.x1));
                progress.Publish(r, t + 1);
            }
        }
#pragma omp critical(fluid_wavefront_merge)
        merge(state, own);
    }
}

// The same for a pass without state: tile(y, x0, x1).
template <class Tile>
void run(BoundingBox<int> const& box, int tileWidth, Tile const& tile)
{
    struct None
    {
    } none;
    run(
        box, tileWidth, none, [&tile](None&, int y, int x0, int x1) { tile(y, x0, x1); }, [](None&, None const&) {});
}

} // namespace fluid_wavefront
