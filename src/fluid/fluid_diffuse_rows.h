#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/painter/images/instruction_set.h"

// The plain engine's full velocity diffusion, one row at a time: the water's
// own slope, the paper's or the paint's relief, a blur under deep water and
// a damping by the water and the flow where the velocity points.

struct DiffuseRowPlanes
{
    float const* uv;
    float* uvDiffused;
    std::int32_t const* flow;
    float const* paper;
    float const* mass;
    float const* densA;
    float const* midA;
    std::uint8_t const* changeMap;
    std::ptrdiff_t stride;
    // Cells in the planes: a damping cell outside 1 .. size - 1 is not read.
    std::ptrdiff_t size;
};

struct DiffuseRowFactors
{
    float diffuseUV;
    float maxDiffuseUV;
    float paperStruct;
    float paintStruct;
    float paintStructLimit;
    float plasterFlowLimit;
    float massLimit;
    float massLimit2;
    int flowMax;
    float waterSpeed;
    float limit;
};

// The flow under deep water on paper of the given height.
inline int fluid_deep_flow(int flowMax, float paperHeight)
{
    return std::min(flowMax, int((1.0f - paperHeight) * 510.0f));
}

// The flow of the marked cells x0 .. x1 of row y under deep water (mass
// above 3) set to fluid_deep_flow of their paper; flow is the plane the
// diffusion reads as p.flow.
void fluid_deep_flow_row(DiffuseRowPlanes const& p, std::int32_t* flow, int flowMax, int y, int x0, int x1);

// Cells x0 .. x1 of row y (marked ones only): whole vectors of cells in the
// instruction set's row loop (the widest the processor offers unless one is
// named), the rest cell by cell.
void fluid_diffuse_row(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1);
void fluid_diffuse_row(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1,
                       InstructionSet set);

// The row loop of one instruction set: the whole vectors of cells from x0 on
// within x1; returns the column after them.
struct PlainDiffuseRows
{
    int (*blocks)(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1);
    int (*light)(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1);
};

PlainDiffuseRows make_plain_diffuse_rows_baseline();
PlainDiffuseRows make_plain_diffuse_rows_avx2();
PlainDiffuseRows make_plain_diffuse_rows_avx512();

// The same, cell by cell: the formula the vector loop keeps to bit for bit.
void fluid_diffuse_row_scalar(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1);

// The light diffusion of the steps between: a blur under water above
// massLimit2 and the limit, nothing else (reads uv, mass and the marks).
void fluid_diffuse_light_row(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1,
                             InstructionSet set);
void fluid_diffuse_light_row_scalar(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1);
