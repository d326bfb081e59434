#pragma once

#include <cstddef>
#include <cstdint>

#include "common/painter/images/instruction_set.h"

// The drying of the plain engine, one row at a time: water evaporates,
// dissolved pigment settles in proportion, and standing water lifts some of
// the settled pigment back.

struct DryRowPlanes
{
    float* mass;
    float* midRGB;
    float* midA;
    float* densRGB;
    float* densA;
    // 1 where the dissolved pigment was above 10 before the pass, for every
    // cell of the rows and columns around the ones dried.
    std::uint8_t const* pigmentMask;
    std::ptrdiff_t stride;
};

struct DryRowFactors
{
    float dryme;
    float drymeSub;
    float drymeEdge;
    float drymeStruct;
    float wetme;
    float wetWater;
    float plasterLimit;
    float const* opacityTable;
};

// Dries cells x0 .. x1 of row y; cells without water keep every value. Reads
// and writes only those cells (and the mask around them). Whole vectors of
// cells in the instruction set's row loop (the widest the processor offers
// unless one is named), the rest cell by cell.
void fluid_dry_row(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1);
void fluid_dry_row(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1, InstructionSet set);

// The row loop of one instruction set: dries the whole vectors of cells from
// x0 on within x1 and returns the column after them.
struct PlainDryRows
{
    int (*blocks)(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1);
};

PlainDryRows make_plain_dry_rows_baseline();
PlainDryRows make_plain_dry_rows_avx2();
PlainDryRows make_plain_dry_rows_avx512();

// The same, cell by cell: the formula the vector loop above keeps to bit for
// bit, for the tests and the benchmark that compare the two.
void fluid_dry_row_scalar(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1);
