#pragma once

#include <cstddef>
#include <cstdint>

#include "common/painter/images/instruction_set.h"
#include "fluid/fluid_engine_cpp_geometry.h"

// The plain engine's velocity advection, one row at a time: every marked
// cell takes the diffused velocity at the point it traces back to, plus the
// tilt's pull on its water, and its ratio sum starts again from 0.

struct AdvectRowPlanes
{
    float const* uvDiffused;
    // Cell k's velocity goes to outU[outStep k] and outV[outStep k]: into
    // interleaved pairs (outStep 2, outV = outU + 1) or into two planes.
    float* outU;
    float* outV;
    int outStep;
    float* ratio;
    float const* mass;
    std::uint8_t const* changeMap;
    fluid_cpp::TraceLimits limits;
    float tiltX;
    float tiltY;
};

// Cells x0 .. x1 of row y; returns the largest velocity component a marked
// cell read (0 when none). Whole vectors of cells in the instruction set's
// row loop (the widest the processor offers unless one is named), the rest
// cell by cell.
float fluid_advect_row(AdvectRowPlanes const& p, int y, int x0, int x1);
float fluid_advect_row(AdvectRowPlanes const& p, int y, int x0, int x1, InstructionSet set);

// The row loop of one instruction set: the whole vectors of cells from x0 on
// within x1, raising peak to the largest component read; returns the column
// after them.
struct PlainAdvectRows
{
    int (*blocks)(AdvectRowPlanes const& p, int y, int x0, int x1, float& peak);
};

PlainAdvectRows make_plain_advect_rows_baseline();
PlainAdvectRows make_plain_advect_rows_avx2();
PlainAdvectRows make_plain_advect_rows_avx512();

// The same, cell by cell: the formula the vector loop keeps to bit for bit.
float fluid_advect_row_scalar(AdvectRowPlanes const& p, int y, int x0, int x1);
