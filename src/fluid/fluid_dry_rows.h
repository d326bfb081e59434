#pragma once

#include <cstddef>
#include <cstdint>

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
// and writes only those cells (and the mask around them).
void fluid_dry_row(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1);

// The same, cell by cell: the formula the vector loop above keeps to bit for
// bit, for the tests and the benchmark that compare the two.
void fluid_dry_row_scalar(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1);
