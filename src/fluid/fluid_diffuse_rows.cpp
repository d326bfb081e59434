#include "fluid/fluid_diffuse_rows.h"

#include <algorithm>
#include <cmath>

#include "fluid/fluid_float_ops.h"
#include "fluid/fluid_slope.h"

namespace {

inline void diffuse_cell(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, std::ptrdiff_t k)
{
    if (!p.changeMap[k])
        return;
    std::ptrdiff_t const stride = p.stride;
    float const* const mass = p.mass;
    float const* const paper = p.paper;
    float const* const midA = p.midA;
    float const* const c = p.uv + 2 * k;
    float const* const up = c - 2 * stride;
    float const* const down = c + 2 * stride;
    float const m = mass[k];

    float const gx = fluid_clamp((mass[k - 1] - mass[k + 1]) * f.diffuseUV, -f.maxDiffuseUV, f.maxDiffuseUV);
    float const gy = fluid_clamp((mass[k - stride] - mass[k + stride]) * f.diffuseUV, -f.maxDiffuseUV, f.maxDiffuseUV);
    float u = c[0] + gx;
    float v = c[1] + gy;

    if (f.plasterFlowLimit > p.densA[k] + midA[k]) {
        u += fluid_slope(paper[k - 1], paper[k], paper[k + 1]) * f.paperStruct;
        v += fluid_slope(paper[k - stride], paper[k], paper[k + stride]) * f.paperStruct;
    } else if (f.paintStruct > 0.0f) {
        u += fluid_clamp(fluid_slope(midA[k - 1], midA[k], midA[k + 1]) * f.paintStruct, -f.paintStructLimit,
                         f.paintStructLimit);
        v += fluid_clamp(fluid_slope(midA[k - stride], midA[k], midA[k + stride]) * f.paintStruct,
                         -f.paintStructLimit, f.paintStructLimit);
    }

    if (m > f.massLimit) {
        u = (u + c[-2] + c[2] + up[0] + down[0]) * 0.2f;
        v = (v + c[-1] + c[3] + up[1] + down[1]) * 0.2f;
    }

    float const q = u * u + v * v;
    float const s = float(4.0 / (std::sqrt(double(q)) + 0.1));
    // A step that is not a number (from a velocity that is not, or is
    // infinite) has no damping cell; a number's step is at most 4 cells.
    float const du = u * s;
    float const dv = v * s;
    bool const stepped = du == du && dv == dv;
    std::ptrdiff_t const t = stepped ? k + int(du) + std::ptrdiff_t(int(dv)) * stride : -1;
    if (t > 0 && t < p.size) {
        int const fl = t == k && m > 3.0f ? fluid_deep_flow(f.flowMax, paper[k]) : p.flow[t];
        float const damp = fluid_clamp(mass[t] - f.waterSpeed + float(fl) * 0.011764707f, 0.05f, 1.0f);
        u *= damp;
        v *= damp;
    }

    p.uvDiffused[2 * k] = fluid_clamp(u, -f.limit, f.limit);
    p.uvDiffused[2 * k + 1] = fluid_clamp(v, -f.limit, f.limit);
}

inline void diffuse_light_cell(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, std::ptrdiff_t k)
{
    if (!p.changeMap[k])
        return;
    std::ptrdiff_t const stride = p.stride;
    float const* const c = p.uv + 2 * k;
    float u = c[0];
    float v = c[1];
    if (p.mass[k] > f.massLimit2) {
        float const* const up = c - 2 * stride;
        float const* const down = c + 2 * stride;
        u = 0.2f * (up[0] + down[0] + c[0] + c[-2] + c[2]);
        v = 0.2f * (up[1] + down[1] + c[1] + c[-1] + c[3]);
    }
    p.uvDiffused[2 * k] = fluid_clamp(u, -f.limit, f.limit);
    p.uvDiffused[2 * k + 1] = fluid_clamp(v, -f.limit, f.limit);
}

} // namespace

void fluid_diffuse_light_row(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1,
                             InstructionSet set)
{
    PlainDiffuseRows const& rows = table_for<PlainDiffuseRows>(set, &make_plain_diffuse_rows_baseline,
                                                               &make_plain_diffuse_rows_avx2,
                                                               &make_plain_diffuse_rows_avx512);
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    for (int x = rows.light(p, f, y, x0, x1); x <= x1; ++x)
        diffuse_light_cell(p, f, row + x);
}

void fluid_diffuse_light_row_scalar(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    for (int x = x0; x <= x1; ++x)
        diffuse_light_cell(p, f, row + x);
}

void fluid_diffuse_row(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1,
                       InstructionSet set)
{
    PlainDiffuseRows const& rows = table_for<PlainDiffuseRows>(set, &make_plain_diffuse_rows_baseline,
                                                               &make_plain_diffuse_rows_avx2,
                                                               &make_plain_diffuse_rows_avx512);
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    // The row loop stops at the tail and at a block it leaves to the cells:
    // one cell here, then whole blocks again.
    for (int x = x0; x <= x1;) {
        int const next = rows.blocks(p, f, y, x, x1);
        if (next > x) {
            x = next;
            continue;
        }
        diffuse_cell(p, f, row + x);
        ++x;
    }
}

void fluid_deep_flow_row(DiffuseRowPlanes const& p, std::int32_t* flow, int flowMax, int y, int x0, int x1)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    std::int32_t* const out = flow + row;
    float const* const mass = p.mass + row;
    float const* const paper = p.paper + row;
    std::uint8_t const* const marks = p.changeMap + row;
    // Spans of cells without a jump inside, so that the loops run on
    // vectors (whether a cell is deep follows the water, which no branch
    // predicts); a span without deep water is only read, as most are, and
    // its flow stays out of the caches' write-backs.
    constexpr int kSpan = 64;
    for (int x = x0; x <= x1; x += kSpan) {
        int const end = std::min(x + kSpan - 1, x1);
        int anyDeep = 0;
        for (int i = x; i <= end; ++i)
            anyDeep |= int(marks[i] != 0) & int(mass[i] > 3.0f);
        if (!anyDeep)
            continue;
        for (int i = x; i <= end; ++i) {
            bool const deep = (marks[i] != 0) & (mass[i] > 3.0f);
            int const deepFlow = fluid_deep_flow(flowMax, paper[i]);
            out[i] = deep ? deepFlow : out[i];
        }
    }
}

void fluid_diffuse_row(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1)
{
    fluid_diffuse_row(p, f, y, x0, x1, best_instruction_set());
}

void fluid_diffuse_row_scalar(DiffuseRowPlanes const& p, DiffuseRowFactors const& f, int y, int x0, int x1)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    for (int x = x0; x <= x1; ++x)
        diffuse_cell(p, f, row + x);
}
