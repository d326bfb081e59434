#pragma once

#include <cstddef>
#include <cstdint>

#include "common/painter/images/instruction_set.h"
#include "parameters/color_a.h"

// The paper texture and the relief of thick paint laid over the composited
// pixels of the wet layer, one row at a time.

// A float plane as a base pointer and a cell step; null when the engine
// keeps no such plane (or the pass leaves it out).
struct ShadePlane
{
    float const* data = nullptr;
    int step = 1;

    float operator[](std::int64_t cell) const { return data[cell * step]; }
};

struct ShadeRowInputs
{
    ShadePlane densA;
    ShadePlane midA;
    // The other wet layers' sum; null when the engine keeps none.
    ShadePlane others;
    // Null where the paper does not show.
    ShadePlane paper;
    float weight;
    float paperGain;
    float paperOffset;
    float plasterLimit;
    float plasterBlendSpeed;
    float plasterShiness;
    float plasterContrastLimit;
    std::ptrdiff_t stride;
    int borderLeft;
    int borderTop;
    // The sheet's size in pixels, without its frame.
    int width;
    int height;
};

// Shades pixels x0 .. x1 of row y (row holds the row's pixel 0): the red,
// green and blue of each, alpha kept. Whole vectors of pixels inside the
// sheet in the instruction set's row loop (the widest the processor offers
// unless one is named) where every plane has a step of 1; the sheet's edges
// and the rest pixel by pixel.
void fluid_shade_row(ColorA8* row, ShadeRowInputs const& in, int y, int x0, int x1);
void fluid_shade_row(ColorA8* row, ShadeRowInputs const& in, int y, int x0, int x1, InstructionSet set);

// The row loop of one instruction set, by whether the other layers' sum and
// the paper are there: shades the whole vectors of pixels from x0 on within
// x1, none on the sheet's edge, and returns the column after them.
struct ShadeRows
{
    using Blocks = int (*)(ColorA8* row, ShadeRowInputs const& in, int y, int x0, int x1);
    Blocks blocks[2][2];
};

ShadeRows make_shade_rows_baseline();
ShadeRows make_shade_rows_avx2();
ShadeRows make_shade_rows_avx512();

// The same, pixel by pixel: the formula the vector loop above keeps to bit
// for bit, for the tests that compare the two.
void fluid_shade_row_scalar(ColorA8* row, ShadeRowInputs const& in, int y, int x0, int x1);
