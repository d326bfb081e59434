#pragma once

#include <cstddef>
#include <cstdint>

#include "common/painter/images/instruction_set.h"
#include "fluid/fluid_engine_cpp_geometry.h"

// The plain engine's transport, one row at a time: every marked cell keeps
// what nobody pulls away and takes its share of the water and pigment of
// the four cells it traces back to, each source shared out in proportion to
// the pulls on it (the ratio sums). Unmarked cells keep their values.

struct DistributePlanes
{
    float const* ratio;
    float const* uv;
    std::uint8_t const* changeMap;
    float const* massSrc;
    float const* densASrc;
    float const* densRGBSrc;
    float* massDst;
    float* densADst;
    float* densRGBDst;
    // The planes' row length and the bounds of a traced point.
    fluid_cpp::TraceLimits limits;
};

// Cells x0 .. x1 of row y: whole vectors of cells in the instruction set's
// row loop (the widest the processor offers unless one is named), the rest
// cell by cell.
void fluid_distribute_row(DistributePlanes const& p, int y, int x0, int x1);
void fluid_distribute_row(DistributePlanes const& p, int y, int x0, int x1, InstructionSet set);

// The ratio sums the transport shares by: every marked cell adds the four
// bilinear weights of the point it traces back to onto the sums of those
// four cells.
struct PullPlanes
{
    float* ratio;
    float const* uv;
    std::uint8_t const* changeMap;
    fluid_cpp::TraceLimits limits;
};

// The pulls of the marked cells x0 .. x1 of row y whose traced point lies on
// rows nearFirst .. nearLast, added cell after cell from x0 on (whole
// vectors of cells traced at once in the instruction set's row loop, the
// rest cell by cell); whether a marked cell traced further, its pull left
// for the caller to add.
bool fluid_sum_pulls_row(PullPlanes const& p, int y, int x0, int x1, int nearFirst, int nearLast, InstructionSet set);
bool fluid_sum_pulls_row_scalar(PullPlanes const& p, int y, int x0, int x1, int nearFirst, int nearLast);

// The row loop of one instruction set: the whole vectors of cells from x0 on
// within x1; returns the column after them.
struct PlainDistributeRows
{
    int (*blocks)(DistributePlanes const& p, int y, int x0, int x1);
    int (*pulls)(PullPlanes const& p, int y, int x0, int x1, int nearFirst, int nearLast, bool& far);
};

PlainDistributeRows make_plain_distribute_rows_baseline();
PlainDistributeRows make_plain_distribute_rows_avx2();
PlainDistributeRows make_plain_distribute_rows_avx512();

// The same, cell by cell: the formula the vector loop keeps to bit for bit.
void fluid_distribute_row_scalar(DistributePlanes const& p, int y, int x0, int x1);
