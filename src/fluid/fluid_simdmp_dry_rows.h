#pragma once

#include <cstdint>

#include "common/painter/images/instruction_set.h"

// The drying pass of the second engine, one row span at a time. The pass
// works in place: a cell's edge count reads the carried pigment the cells
// to its left and above have after the pass, and the old pigment of those to
// its right and below, so the rows of a box run in row order (or as a
// wavefront). The planes are in that engine's layout (canvas columns 16 ..
// width + 15, rows 1 .. height); x0 .. x1 lie inside the canvas.
namespace fluid_simdmp {

struct DryPlanes
{
    float* mass;
    float* flow;
    // DensR, DensG, DensB and MidR, MidG, MidB.
    float* dens[3];
    float* mid[3];
    float* densA;
    float* midA;
    float const* paper;
    float const* table;
    int stride;
};

// What the pass reads of the parameters, taken once per pass.
struct DryFactors
{
    double dryme;
    float flowDry;
    bool evaporate;
    double drymeEdge;
    double drymeStruct;
    double drymeSub;
    double paperDryFactor;
    double paperDryOffset;
    double wetme;
    double wetWater;
};

using DryRow = void (*)(DryPlanes const& p, DryFactors const& f, int y, int x0, int x1);

struct DryRows
{
    // Cells x0 .. x1 of row y, N at a time; a block that starts inside a
    // block of N cells writes back the cells before x0 and after x1 as they
    // were, so spans handed to it should start and end on those blocks where
    // another thread may be reading the cells beside them.
    DryRow dry;
};

// The table of an instruction set the processor offers.
DryRows const& dry_rows(InstructionSet set);

DryRows make_dry_rows_baseline();
DryRows make_dry_rows_avx2();
DryRows make_dry_rows_avx512();

// The smallest floats whose double values are at least 1e-8 and 0.001: a
// float below them is below those bounds as a double.
float dry_water_threshold();
float dry_flow_threshold();

} // namespace fluid_simdmp
