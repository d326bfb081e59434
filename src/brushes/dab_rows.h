#pragma once

#include "fluid/fluid_parallel_rows.h"
#include "parameters/bounding_box.h"

// Dabs of at least this many cells share their rows among the OpenMP team;
// smaller ones stay on the calling thread, where starting the team would
// cost more than the rows.
constexpr int kParallelDabCells = 128 * 128;

// Calls f(row) for every row of the box, for passes whose rows write only
// their own cells: the same result for any number of threads.
template <class Fn>
void dab_rows(BoundingBox<int> const& box, Fn&& f)
{
    if (box.IsEmpty())
        return;
    if (box.Width() * box.Height() >= kParallelDabCells) {
        fluid_parallel_rows(box.y0, box.y1, f);
        return;
    }
    for (int y = box.y0; y <= box.y1; ++y)
        f(y);
}
