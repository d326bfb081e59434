#include "fluid/fluid_project_rows.h"

namespace {

void divergence_cell(ProjectRowPlanes const& p, std::ptrdiff_t k)
{
    std::ptrdiff_t const stride = p.stride;
    p.temp2[k] = p.splitV[k - stride] - p.splitU[k + 1] + p.splitU[k - 1] - p.splitV[k + stride];
}

void smoothing_cell(ProjectRowPlanes const& p, std::ptrdiff_t k)
{
    std::ptrdiff_t const stride = p.stride;
    float const* const t = p.temp2;
    p.temp1[k] = ((t[k + 1] + t[k - 1] + t[k - stride] + t[k + stride]) * 0.25f + t[k]) * 0.25f;
}

void velocity_cell(ProjectRowPlanes const& p, int x, int y, std::ptrdiff_t k)
{
    std::ptrdiff_t const stride = p.stride;
    float const* const t = p.temp1;
    float const fx = float(x);
    float const fy = float(y);
    float u = p.uv[2 * k] + (t[k - 1] - t[k + 1]) * p.force;
    if (fx - u < p.bx0 || fx - u > p.bx1)
        u = 0.0f;
    p.uv[2 * k] = u;
    float v = p.uv[2 * k + 1] + (t[k - stride] - t[k + stride]) * p.force;
    if (fy - v < p.by0 || fy - v > p.by1)
        v = 0.0f;
    p.uv[2 * k + 1] = v;
}

void cells(ProjectPass pass, ProjectRowPlanes const& p, int y, int x0, int x1)
{
    std::ptrdiff_t const row = y * p.stride;
    for (int x = x0; x <= x1; ++x) {
        std::ptrdiff_t const k = row + x;
        if (!p.changeMap[k])
            continue;
        switch (pass) {
        case ProjectPass::Divergence:
            divergence_cell(p, k);
            break;
        case ProjectPass::Smoothing:
            smoothing_cell(p, k);
            break;
        case ProjectPass::Velocity:
            velocity_cell(p, x, y, k);
            break;
        }
    }
}

} // namespace

void fluid_project_row(ProjectPass pass, ProjectRowPlanes const& p, int y, int x0, int x1, InstructionSet set)
{
    PlainProjectRows const& rows = table_for<PlainProjectRows>(
        set, &make_plain_project_rows_baseline, &make_plain_project_rows_avx2, &make_plain_project_rows_avx512);
    PlainProjectRows::Blocks const blocks = pass == ProjectPass::Divergence ? rows.divergence
                                            : pass == ProjectPass::Smoothing ? rows.smoothing
                                                                             : rows.velocity;
    cells(pass, p, y, blocks(p, y, x0, x1), x1);
}

void fluid_project_row(ProjectPass pass, ProjectRowPlanes const& p, int y, int x0, int x1)
{
    fluid_project_row(pass, p, y, x0, x1, best_instruction_set());
}

void fluid_project_row_scalar(ProjectPass pass, ProjectRowPlanes const& p, int y, int x0, int x1)
{
    cells(pass, p, y, x0, x1);
}
