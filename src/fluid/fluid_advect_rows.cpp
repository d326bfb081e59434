#include "fluid/fluid_advect_rows.h"

#include <cmath>

#include "fluid/fluid_float_ops.h"

namespace {

inline void advect_cell(AdvectRowPlanes const& p, int x, int y, float& peak)
{
    std::ptrdiff_t const stride = p.limits.stride;
    std::ptrdiff_t const k = y * stride + x;
    if (!p.changeMap[k])
        return;
    float const* const uvDiffused = p.uvDiffused;
    float const u = uvDiffused[2 * k];
    float const v = uvDiffused[2 * k + 1];
    peak = fluid_max(peak, std::fabs(u));
    peak = fluid_max(peak, std::fabs(v));
    fluid_cpp::Trace const t = fluid_cpp::trace_back(x, y, u, v, p.limits);
    float const* const s00 = uvDiffused + 2 * t.b;
    float const* const s01 = s00 + 2 * stride;
    float const su = t.w00 * s00[0] + t.w10 * s00[2] + t.w01 * s01[0] + t.w11 * s01[2];
    float const sv = t.w00 * s00[1] + t.w10 * s00[3] + t.w01 * s01[1] + t.w11 * s01[3];
    float const m = p.mass[k];
    p.outU[p.outStep * k] = su + m * p.tiltX;
    p.outV[p.outStep * k] = sv + m * p.tiltY;
    p.ratio[k] = 0.0f;
}

} // namespace

float fluid_advect_row(AdvectRowPlanes const& p, int y, int x0, int x1, InstructionSet set)
{
    PlainAdvectRows const& rows = table_for<PlainAdvectRows>(set, &make_plain_advect_rows_baseline,
                                                             &make_plain_advect_rows_avx2,
                                                             &make_plain_advect_rows_avx512);
    float peak = 0.0f;
    for (int x = rows.blocks(p, y, x0, x1, peak); x <= x1; ++x)
        advect_cell(p, x, y, peak);
    return peak;
}

float fluid_advect_row(AdvectRowPlanes const& p, int y, int x0, int x1)
{
    return fluid_advect_row(p, y, x0, x1, best_instruction_set());
}

float fluid_advect_row_scalar(AdvectRowPlanes const& p, int y, int x0, int x1)
{
    float peak = 0.0f;
    for (int x = x0; x <= x1; ++x)
        advect_cell(p, x, y, peak);
    return peak;
}
