#pragma once

#include <cstdint>

#include "common/painter/images/instruction_set.h"

// The velocity passes of the second engine, one row of the processing box at
// a time, for the passes whose cells within a row do not depend on each
// other. The planes are in that engine's layout (canvas columns 16 ..
// width + 15, rows 1 .. height); x0 .. x1 lie inside the canvas.
namespace fluid_simdmp {

struct VelocityPlanes
{
    float* u;
    float* v;
    float const* flow;
    float const* mass;
    float const* densA;
    float const* midA;
    float const* paper;
    float* temp1;
    float* temp2;
    std::int32_t const* changeMap;
    int stride;
    int width;
    int height;
};

// What the forces read, taken from the parameters once per pass.
struct ForceParams
{
    float massLimit;
    float diffuseUV;
    int neighbourRadius;
    float neighbourFactor;
    float kickAmplitude;
    float kickOffset;
    float plasterLimit;
    float paintStruct;
    float paintStructClamp;
    float paperStruct;
    float tiltSpeedX;
    float tiltSpeedY;
};

// The two draws of each changed cell of a row, by column; read only where
// the kicks are on and the cell is changed.
struct RowKicks
{
    std::int32_t const* first;
    std::int32_t const* second;
};

using SmoothRow = void (*)(VelocityPlanes const& p, float massLimit, int y, int x0, int x1);
using ForceRow = void (*)(VelocityPlanes const& p, ForceParams const& f, RowKicks kicks, int y, int x0, int x1);
using VelocityRow = void (*)(VelocityPlanes const& p, int y, int x0, int x1);
using CorrectRow = void (*)(VelocityPlanes const& p, float projectForce, int y, int x0, int x1);

struct VelocityRows
{
    // Smoothed velocities into Temp1, Temp2 (every cell).
    SmoothRow smooth;
    // The forces (changed cells).
    ForceRow force;
    // U, V into Temp1, Temp2 (changed cells).
    VelocityRow copy;
    // Self-advection from Temp1, Temp2 (every cell).
    VelocityRow advect;
    // The negative divergence into Temp2 (changed cells); [1] also zeroes
    // the pressure in Temp1 for the sweeps.
    VelocityRow divergence[2];
    // The closed-form pressure of one cycle into Temp1 (changed cells).
    VelocityRow pressure;
    // The pressure correction of U, V (changed cells).
    CorrectRow correct;
};

// The table of an instruction set the processor offers.
VelocityRows const& velocity_rows(InstructionSet set);

VelocityRows make_velocity_rows_baseline();
VelocityRows make_velocity_rows_avx2();
VelocityRows make_velocity_rows_avx512();

} // namespace fluid_simdmp
