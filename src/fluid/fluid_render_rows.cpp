#include "fluid/fluid_render_rows.h"

#include <algorithm>

#include "fluid/opacity_tables.h"

void fluid_pigment_colour(float const* table, float midA, float const* midRGB, float densA, float const* densRGB,
                          float& a, float c[3])
{
    a = 0.0f;
    c[0] = c[1] = c[2] = 0.0f;
    if (midA > 0.0f) {
        a = fluid_opacity(table, midA);
        for (int i = 0; i < 3; ++i)
            c[i] = std::min(midRGB[i], 255.0f);
    }
    if (densA > 0.0f) {
        float const aD = fluid_opacity(table, densA);
        float cD[3];
        for (int i = 0; i < 3; ++i)
            cD[i] = std::min(densRGB[i], 255.0f);
        if (a > 0.0f) {
            float const f = (1.0f - aD) * a;
            a = aD + f;
            float const inv = 1.0f / a;
            for (int i = 0; i < 3; ++i)
                c[i] = (c[i] * f + cD[i] * aD) * inv;
        } else {
            a = aD;
            for (int i = 0; i < 3; ++i)
                c[i] = cD[i];
        }
    }
}

namespace {

inline void render_cell(RenderRowPlanes const& p, std::ptrdiff_t k, std::uint8_t* out)
{
    float a;
    float c[3];
    fluid_pigment_colour(p.opacityTable, p.midA[k], p.midRGB + 3 * k, p.densA[k], p.densRGB + 3 * k, a, c);
    float const A = a * 255.0f + 0.5f;
    out[0] = fluid_premultiplied_byte(c[2] * a + 0.5f, A);
    out[1] = fluid_premultiplied_byte(c[1] * a + 0.5f, A);
    out[2] = fluid_premultiplied_byte(c[0] * a + 0.5f, A);
    out[3] = std::uint8_t(int(A));
}

} // namespace

void fluid_render_row(RenderRowPlanes const& p, int y, int x0, int x1, std::uint8_t* out, InstructionSet set)
{
    PlainRenderRows const& rows = table_for<PlainRenderRows>(set, &make_plain_render_rows_baseline,
                                                             &make_plain_render_rows_avx2,
                                                             &make_plain_render_rows_avx512);
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    for (int x = rows.blocks(p, y, x0, x1, out); x <= x1; ++x)
        render_cell(p, row + x, out + 4 * (x - x0));
}

void fluid_render_row(RenderRowPlanes const& p, int y, int x0, int x1, std::uint8_t* out)
{
    fluid_render_row(p, y, x0, x1, out, best_instruction_set());
}

void fluid_render_row_scalar(RenderRowPlanes const& p, int y, int x0, int x1, std::uint8_t* out)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    for (int x = x0; x <= x1; ++x)
        render_cell(p, row + x, out + 4 * (x - x0));
}
