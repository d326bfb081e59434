#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "fluid/fluid_thread_pool.h"
#include "parameters/bounding_box.h"
#include "parameters/float_mode.h"

// Runs an in-place pass over a box on the fluid threads while every cell
// still sees exactly what the row-major loop shows it: the new values of the
// cell to its left and of the three above, the old ones of the cell to its
// right and of the three below.
//
// Each member takes the next row as it comes free, so one that loses its
// core holds up the row it has and those below it only until it is back,
// not every row of its own further down; each row is walked in tiles of columns,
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
    // Room for rows 0 .. rows - 1, at any count until each is published;
    // for a pass that sets each row to 0 itself, before it is waited on.
    void Reserve(int rows);
    void Publish(int row, int tiles) { mRows[row].tiles.Store(tiles); }
    // Waits until row has finished at least tiles tiles and returns how many
    // it has; asleep after a moment, since the member that has the row may
    // have lost its core.
    int WaitFor(int row, int tiles) const { return mRows[row].tiles.FollowAtLeast(tiles); }

private:
    struct alignas(64) Slot
    {
        FluidCount tiles;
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
    std::mutex merging;
    FluidThreadPool::Shared().Run(team, rows, [&](ParallelPieces& taken) {
        State own = start;
        for (int r = taken.Take(); r >= 0; r = taken.Take()) {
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
        std::lock_guard<std::mutex> lock(merging);
        merge(state, own);
    });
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

// One member's share of a pass whose cells read only their own row and the
// cells straight above and below, and write only themselves, on a team that
// is already running; every member calls it, each with a rowAt of its own.
// Takes rows as it comes free, rowAt(next++) (-1: no more): rowAt gives the
// rows in order and sees growing indices. Does each row's chunks of columns
// x0 + i * chunkWidth .. min(that + chunkWidth - 1, x1) left to right,
// calling chunk(y, x0, x1). A chunk waits until the row above has done the
// same columns, but only where touches(y, x0, x1) holds for both rows (the
// chunk reads or writes a cell there): so the row-major order holds wherever
// it matters, and a member follows the row above a chunk behind instead of
// meeting it at tile boundaries. progress has row y at slot y - y0, each at
// 0 before any row is taken.
template <class RowAt, class Touches, class Chunk>
void follow_rows(RowProgress& progress, std::atomic<int>& next, int y0, int x0, int x1, int chunkWidth, RowAt&& rowAt,
                 Touches const& touches, Chunk const& chunk)
{
    int const chunks = (x1 - x0) / chunkWidth + 1;
    for (;;) {
        int const y = rowAt(next.fetch_add(1, std::memory_order_relaxed));
        if (y < 0)
            return;
        int const r = y - y0;
        // What the row above was last seen to have done: while it is far
        // enough ahead, its progress is not read again.
        int above = r > 0 ? 0 : chunks;
        for (int t = 0; t < chunks; ++t) {
            int const x = x0 + t * chunkWidth;
            int const last = std::min(x + chunkWidth - 1, x1);
            if (above <= t && touches(y, x, last) && touches(y - 1, x, last))
                above = progress.WaitFor(r - 1, t + 1);
            chunk(y, x, last);
            progress.Publish(r, t + 1);
        }
    }
}

} // namespace fluid_wavefront
