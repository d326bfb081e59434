#pragma once

#include <cstddef>
#include <cstdint>

#include "common/painter/images/instruction_set.h"

// The plain engine's picture of its pigment, one row at a time: settled
// pigment under dissolved pigment, each at the opacity its amount gives,
// as premultiplied pixels (blue, green, red, alpha bytes).

struct RenderRowPlanes
{
    float const* midRGB;
    float const* midA;
    float const* densRGB;
    float const* densA;
    std::ptrdiff_t stride;
    float const* opacityTable;
};

// Cells x0 .. x1 of row y into the pixels from out on, 4 bytes a cell: whole
// vectors of cells in the instruction set's row loop (the widest the
// processor offers unless one is named), the rest cell by cell.
void fluid_render_row(RenderRowPlanes const& p, int y, int x0, int x1, std::uint8_t* out);
void fluid_render_row(RenderRowPlanes const& p, int y, int x0, int x1, std::uint8_t* out, InstructionSet set);

// The row loop of one instruction set: the whole vectors of cells from x0 on
// within x1; returns the column after them.
struct PlainRenderRows
{
    int (*blocks)(RenderRowPlanes const& p, int y, int x0, int x1, std::uint8_t* out);
};

PlainRenderRows make_plain_render_rows_baseline();
PlainRenderRows make_plain_render_rows_avx2();
PlainRenderRows make_plain_render_rows_avx512();

// The same, cell by cell: the formula the vector loop keeps to bit for bit.
void fluid_render_row_scalar(RenderRowPlanes const& p, int y, int x0, int x1, std::uint8_t* out);

// One cell's opacity a and straight colour c (0..255 a channel).
void fluid_pigment_colour(float const* table, float midA, float const* midRGB, float densA, float const* densRGB,
                          float& a, float c[3]);

// Premultiplied byte of a channel, never above the alpha and never below 0.
inline std::uint8_t fluid_premultiplied_byte(float value, float limit)
{
    float v = value < limit ? value : limit;
    v = v > 0.0f ? v : 0.0f;
    return std::uint8_t(int(v));
}
