#pragma once

#include <cstdint>

#include "common/painter/images/instruction_set.h"
#include "parameters/bounding_box.h"

// The region search of the second engine, one canvas row at a time. The
// planes are in that engine's layout (canvas columns 16 .. width + 15, rows
// 1 .. height).
namespace fluid_simdmp {

struct BoxPlanes
{
    float const* mass;
    float* flow;
    std::int32_t* changeMap;
    int stride;
    int width;
    int height;
};

// What the search gathers: the box of the cells it works on, and the box of
// the cells with less than no water, which it leaves alone but which still
// count as water beside their neighbours.
struct BoxFound
{
    BoundingBox<int> box;
    BoundingBox<int> negative;
};

// Cells x0 .. x1 of row y in vectors, in the written order of the cell
// loop, growing the boxes as it does. x0 is a multiple of 16 and x1 the last
// canvas column or one before a multiple of 16.
using BoxRow = void (*)(BoxPlanes const& planes, int y, int x0, int x1, BoxFound& found);

// The search on a team. The rows go in bands, run at once; each band does
// its rows in order with the band row: the marks and the boxes of cells
// x0 .. x1 of row y, its marks set in rows lo .. hi only (marks are only
// ever set, so the order of the bands does not matter), and the means of
// Flow of the cells that depend on nothing another band changes. The others
// are deferred, to be done after every band in the written order by the
// deferred row: all averaging cells of a band's first row, whose old Flow
// the band above reads meanwhile, and the averaging cells straight below a
// deferred cell or right of one in a run of averaging cells, which read its
// new Flow. Bit x % 64 of a row's words marks a deferred cell of column x;
// the band row writes every word the cells touch.
struct BoxDeferral
{
    // The words of the row above, when it has deferred cells.
    std::uint64_t const* above;
    std::uint64_t* row;
    // Defers every averaging cell: the first row of a band below another.
    bool all;
};

// Returns how many cells it deferred.
using BoxBandRow = int (*)(BoxPlanes const& planes, int y, int x0, int x1, int lo, int hi, BoxDeferral const& deferral,
                           BoxFound& found);
// The marks the cells x0 .. x1 of row y set in rows lo .. hi and nothing
// else: for the rows around a band, whose own part is done with the band
// they lie in.
using BoxEdgeMarksRow = void (*)(BoxPlanes const& planes, int y, int x0, int x1, int lo, int hi);
// The deferred means of the cells x0 .. x1 of row y, left to right, whose
// words are deferred: the row above must be done where a 64-cell word of
// both rows has deferred cells, the row below not yet begun there. x0
// starts a 64-cell word and x1 ends one, or the canvas.
using BoxDeferredRow = void (*)(BoxPlanes const& planes, int y, int x0, int x1, std::uint64_t const* deferred);

struct BoxRows
{
    BoxRow row;
    BoxBandRow band;
    BoxEdgeMarksRow edgeMarks;
    BoxDeferredRow deferred;
};

// The table of an instruction set the processor offers.
BoxRows const& box_rows(InstructionSet set);

BoxRows make_box_rows_baseline();
BoxRows make_box_rows_avx2();
BoxRows make_box_rows_avx512();

} // namespace fluid_simdmp
