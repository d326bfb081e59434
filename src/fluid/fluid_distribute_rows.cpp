#include "fluid/fluid_distribute_rows.h"

#include "fluid/fluid_float_ops.h"

namespace {

inline void distribute_cell(DistributePlanes const& p, int x, int y)
{
    std::ptrdiff_t const stride = p.limits.stride;
    std::ptrdiff_t const k = y * stride + x;
    float const* const ratio = p.ratio;
    float const* const massSrc = p.massSrc;
    float const* const densASrc = p.densASrc;
    float const* const densRGBSrc = p.densRGBSrc;
    if (!p.changeMap[k]) {
        p.massDst[k] = massSrc[k];
        p.densADst[k] = densASrc[k];
        for (int i = 0; i < 3; ++i)
            p.densRGBDst[3 * k + i] = densRGBSrc[3 * k + i];
        return;
    }
    // What nobody pulls away stays: 1 - R, or nothing once R passes 1.
    float const keep = fluid_max(1.0f - ratio[k], 0.0f);
    fluid_cpp::Trace const t = fluid_cpp::trace_back(x, y, p.uv[2 * k], p.uv[2 * k + 1], p.limits);
    std::ptrdiff_t const c0 = t.b;
    std::ptrdiff_t const c1 = t.b + 1;
    std::ptrdiff_t const c2 = t.b + stride;
    std::ptrdiff_t const c3 = t.b + stride + 1;
    float const w0 = t.w00 / fluid_max(ratio[c0], 1.0f);
    float const w1 = t.w10 / fluid_max(ratio[c1], 1.0f);
    float const w2 = t.w01 / fluid_max(ratio[c2], 1.0f);
    float const w3 = t.w11 / fluid_max(ratio[c3], 1.0f);

    p.massDst[k] = massSrc[k] * keep + fluid_max(massSrc[c0] * w0, 0.0f) + fluid_max(massSrc[c1] * w1, 0.0f) +
                   fluid_max(massSrc[c2] * w2, 0.0f) + fluid_max(massSrc[c3] * w3, 0.0f);

    float const p0 = fluid_max(densASrc[c0] * w0, 0.0f);
    float const p1 = fluid_max(densASrc[c1] * w1, 0.0f);
    float const p2 = fluid_max(densASrc[c2] * w2, 0.0f);
    float const p3 = fluid_max(densASrc[c3] * w3, 0.0f);
    float const pulled = p0 + p1 + p2 + p3;
    p.densADst[k] = densASrc[k] * keep + pulled;

    // The colour is that of the incoming pigment; too little of it leaves
    // the colour as it was.
    if (pulled > 0.001f) {
        float const inv = 1.0f / pulled;
        float const* const s0 = densRGBSrc + 3 * c0;
        float const* const s1 = densRGBSrc + 3 * c1;
        float const* const s2 = densRGBSrc + 3 * c2;
        float const* const s3 = densRGBSrc + 3 * c3;
        float* const out = p.densRGBDst + 3 * k;
        for (int i = 0; i < 3; ++i)
            out[i] = (s0[i] * p0 + s1[i] * p1 + s2[i] * p2 + s3[i] * p3) * inv;
    }
}

// Whether the cell traced beyond rows nearFirst .. nearLast; if not, its
// pull is added.
inline bool pull_cell(PullPlanes const& p, int x, int y, int nearFirst, int nearLast)
{
    std::ptrdiff_t const stride = p.limits.stride;
    std::ptrdiff_t const k = y * stride + x;
    if (!p.changeMap[k])
        return false;
    fluid_cpp::Trace const t = fluid_cpp::trace_back(x, y, p.uv[2 * k], p.uv[2 * k + 1], p.limits);
    if (t.iy < nearFirst || t.iy > nearLast)
        return true;
    float* const r = p.ratio + t.b;
    r[0] += t.w00;
    r[1] += t.w10;
    r[stride] += t.w01;
    r[stride + 1] += t.w11;
    return false;
}

PlainDistributeRows const& rows_of(InstructionSet set)
{
    return table_for<PlainDistributeRows>(set, &make_plain_distribute_rows_baseline, &make_plain_distribute_rows_avx2,
                                          &make_plain_distribute_rows_avx512);
}

} // namespace

void fluid_distribute_row(DistributePlanes const& p, int y, int x0, int x1, InstructionSet set)
{
    for (int x = rows_of(set).blocks(p, y, x0, x1); x <= x1; ++x)
        distribute_cell(p, x, y);
}

bool fluid_sum_pulls_row(PullPlanes const& p, int y, int x0, int x1, int nearFirst, int nearLast, InstructionSet set)
{
    bool far = false;
    for (int x = rows_of(set).pulls(p, y, x0, x1, nearFirst, nearLast, far); x <= x1; ++x)
        far = pull_cell(p, x, y, nearFirst, nearLast) || far;
    return far;
}

bool fluid_sum_pulls_row_scalar(PullPlanes const& p, int y, int x0, int x1, int nearFirst, int nearLast)
{
    bool far = false;
    for (int x = x0; x <= x1; ++x)
        far = pull_cell(p, x, y, nearFirst, nearLast) || far;
    return far;
}

void fluid_distribute_row(DistributePlanes const& p, int y, int x0, int x1)
{
    fluid_distribute_row(p, y, x0, x1, best_instruction_set());
}

void fluid_distribute_row_scalar(DistributePlanes const& p, int y, int x0, int x1)
{
    for (int x = x0; x <= x1; ++x)
        distribute_cell(p, x, y);
}
