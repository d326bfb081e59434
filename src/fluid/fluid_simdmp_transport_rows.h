#pragma once

#include <climits>
#include <cstdint>

#include "common/painter/images/instruction_set.h"

// The density transport and the rendering of the second engine, one row of
// the processing box at a time, in vectors of the instruction set's width.
// The planes are in that engine's layout (canvas columns 16 .. width + 15,
// rows 1 .. height); x0 .. x1 is the box's span of the row, inside the
// canvas. Every row gives the bits of the cell-by-cell loop.
namespace fluid_simdmp {

struct TransportPlanes
{
    float const* u;
    float const* v;
    // DensR, DensG, DensB, DensA.
    float* dens[4];
    float* mass;
    float* temp1;
    float* temp2;
    float* work[5];
    std::int32_t const* changeMap;
    int stride;
    int width;
    int height;
    float force;
    // Scratch of the blocked loop: where each departure point of the box
    // draws, written by the first pass of the ratio sums and read by their
    // gathering (see corner_code).
    std::int32_t* corners;
};

// The corner code of a changed cell whose departure point lies on the
// canvas: its corner column and row relative to the cell, packed as
// (ix - x + 128) + 256 (iy - y + 128); any other cell has
// kNoCorner, which no difference of codes within a reach below 128 reaches.
constexpr std::int32_t kNoCorner = INT32_MIN;

struct RenderPlanes
{
    // DensR, DensG, DensB, DensA and MidR, MidG, MidB, MidA.
    float const* dens[4];
    float const* mid[4];
    float const* flow;
    float const* paper;
    float* work1;
    float* work5;
    float* temp1;
    std::int32_t* changeMap;
    float const* table;
    int stride;
    float smoothing;
    float limit;
    float blendSpeed;
    float shiness;
    float lightCap;
    // Added to green and blue of wet cells: 100 when the water is shown.
    int tint;
    // Null: nothing is drawn, the marks and Temp1 are still cleared.
    std::uint8_t* image;
    int imageWidth;
    int imageHeight;
};

// How the render lights a cell: no plaster, plaster with the raw relief,
// plaster with the smoothed relief.
enum PlasterMode
{
    kPlasterOff = 0,
    kPlasterRaw = 1,
    kPlasterSmoothed = 2,
};

// The ratios and source copies, and the distribution, each over row y.
using TransportRow = void (*)(TransportPlanes const& p, int y, int x0, int x1);
// The first pass of the ratio sums over row y, the corner codes of its
// cells included; returns the largest displacement |work[0]| or |work[1]|
// of the row's changed cells (0 when none; not a number never counts, an
// infinite one does).
using PrepareRow = float (*)(TransportPlanes const& p, int y, int x0, int x1);
// How far from a corner cell the departure cells that may draw on it lie:
// from `before` columns (rows) before it to `after` columns (rows) after it.
struct GatherReach
{
    int before;
    int after;
};

// The reach for displacements |work[0]|, |work[1]| of at most largest on a
// canvas of width x height cells, the rounding of the departure point
// included; before + after + 1 is the width of the window a corner gathers
// from (3 up to a displacement just below one cell). An infinite or huge
// displacement gives the reach of kFarReach.
constexpr int kFarReach = 1 << 20;
GatherReach gather_reach(float largest, int width, int height);

// The ratio sums of corner row y, columns cx0 .. cx1, gathered from the
// changed cells of the departure box (bx0, by0) .. (bx1, by1) within the
// reach around them, in the scatter's order and with its weights. Reads the
// corner codes the first pass wrote; the reach must be below 128.
using GatherRow = void (*)(TransportPlanes const& p, int bx0, int by0, int bx1, int by1, GatherReach reach, int y,
                           int cx0, int cx1);
// The ratio sums scattered from the departure points of row y, columns
// x0 .. x1, into those of their corners that lie in rows rowLo .. rowHi,
// point by point left to right, as the serial scatter adds them.
using ScatterRow = void (*)(TransportPlanes const& p, int y, int x0, int x1, int rowLo, int rowHi);
// The raw relief, the smoothed relief and the drawing of row y.
using RenderRow = void (*)(RenderPlanes const& p, int y, int x0, int x1);
// The paper grey of count pixels from their paper cells, opaque.
using PaperRow = void (*)(float const* paper, std::uint8_t* out, int count);

struct TransportRows
{
    PrepareRow prepare;
    GatherRow gather;
    ScatterRow scatter;
    TransportRow ratios;
    TransportRow distribute;
    RenderRow relief;
    RenderRow smooth;
    RenderRow render[3];
    PaperRow paper;
};

// The table of an instruction set the processor offers.
TransportRows const& transport_rows(InstructionSet set);

TransportRows make_transport_rows_baseline();
TransportRows make_transport_rows_avx2();
TransportRows make_transport_rows_avx512();

// The smallest float whose double value is at least 1e-5: H >= it in float
// is the same test as H >= 1e-5 in double.
float colour_threshold();

} // namespace fluid_simdmp
