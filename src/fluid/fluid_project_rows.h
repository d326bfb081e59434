#pragma once

#include <cstddef>
#include <cstdint>

#include "common/painter/images/instruction_set.h"

// The plain engine's projection, one row at a time, in three passes that
// each finish on every row before the next begins: the divergence of the
// split velocity (temp2), its smoothing over the four neighbours (temp1),
// and the velocity pushed down the smoothed gradient, dropped where it
// would trace back outside the bounds. Unmarked cells keep their values.

struct ProjectRowPlanes
{
    float* uv;
    float* temp1;
    float* temp2;
    float const* splitU;
    float const* splitV;
    std::uint8_t const* changeMap;
    std::ptrdiff_t stride;
    // Half the projection force, and the bounds a cell's velocity may trace back to.
    float force;
    float bx0, bx1, by0, by1;
};

enum class ProjectPass
{
    Divergence,
    Smoothing,
    Velocity,
};

// Cells x0 .. x1 of row y: whole vectors of cells in the instruction set's
// row loop (the widest the processor offers unless one is named), the rest
// cell by cell.
void fluid_project_row(ProjectPass pass, ProjectRowPlanes const& p, int y, int x0, int x1);
void fluid_project_row(ProjectPass pass, ProjectRowPlanes const& p, int y, int x0, int x1, InstructionSet set);

// The row loops of one instruction set, a pass each: the whole vectors of
// cells from x0 on within x1; each returns the column after them.
struct PlainProjectRows
{
    using Blocks = int (*)(ProjectRowPlanes const& p, int y, int x0, int x1);
    Blocks divergence;
    Blocks smoothing;
    Blocks velocity;
};

PlainProjectRows make_plain_project_rows_baseline();
PlainProjectRows make_plain_project_rows_avx2();
PlainProjectRows make_plain_project_rows_avx512();

// The same, cell by cell: the formulas the vector loops keep to bit for bit.
void fluid_project_row_scalar(ProjectPass pass, ProjectRowPlanes const& p, int y, int x0, int x1);
