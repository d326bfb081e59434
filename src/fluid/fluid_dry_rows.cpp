#include "fluid/fluid_dry_rows.h"

#include <algorithm>

#include "fluid/opacity_tables.h"

namespace {

inline void dry_cell(DryRowPlanes const& p, DryRowFactors const& f, std::ptrdiff_t k)
{
    float* const mass = p.mass;
    float* const midA = p.midA;
    float* const densA = p.densA;
    float const* const table = f.opacityTable;
    std::ptrdiff_t const stride = p.stride;
    float const m = mass[k];
    if (!(m > 0.0f))
        return;

    float e = 0.0f;
    if (f.plasterLimit > midA[k]) {
        std::uint8_t const* a = p.pigmentMask + k - stride;
        std::uint8_t const* b = p.pigmentMask + k;
        std::uint8_t const* c = p.pigmentMask + k + stride;
        int const n = a[-1] + a[0] + a[1] + b[-1] + b[0] + b[1] + c[-1] + c[0] + c[1];
        if (n != 9)
            e = (float(n) * 0.11111111f - 1.0f) * f.drymeEdge;
    }
    float const v = (e - f.drymeStruct) * f.dryme + f.drymeSub * m;
    float const m2 = v < 0.0001f ? 0.0f : v - 0.0001f;
    mass[k] = m2;

    float const r = std::min(std::max(m2 / m, 0.0f), 1.0f);
    float const d = (1.0f - r) * densA[k];
    float* const mid = p.midRGB + 3 * k;
    float* const dens = p.densRGB + 3 * k;
    float const tM = fluid_opacity(table, midA[k]);
    float const tD = fluid_opacity(table, d);
    if (tM > 0.0f) {
        float const wM = tM * (1.0f - tD);
        float const s = tD + wM;
        float const fm = wM / s;
        float const fd = tD / s;
        for (int i = 0; i < 3; ++i)
            mid[i] = mid[i] * fm + dens[i] * fd;
    } else {
        for (int i = 0; i < 3; ++i)
            mid[i] = dens[i];
    }
    midA[k] += d;
    densA[k] = std::max(densA[k] - d, 0.0f);

    // Standing water lifts some of the settled pigment back.
    if (mass[k] > 0.0f && midA[k] > 0.0f) {
        float const tD2 = fluid_opacity(table, densA[k]);
        float const tM2 = fluid_opacity(table, midA[k]);
        float const w = std::min(std::max((std::max(mass[k] - tD2, 0.0f) * f.wetWater + 1.0f) * f.wetme, 0.0f), 1.0f);
        float const lifted = midA[k] * w;
        float s = w * tM2;
        s = s < 0.0001f ? 0.0f : s - 0.0001f;
        if (tD2 > 0.0f) {
            float const q = tD2 * (1.0f - s);
            float const fd = q / (s + q);
            float const fm = s / (s + q);
            for (int i = 0; i < 3; ++i)
                dens[i] = dens[i] * fd + mid[i] * fm;
        } else {
            for (int i = 0; i < 3; ++i)
                dens[i] = mid[i];
        }
        densA[k] += lifted;
        midA[k] = std::max(midA[k] - lifted, 0.0f);
    }
}

} // namespace

void fluid_dry_row(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1, InstructionSet set)
{
    PlainDryRows const& rows = table_for<PlainDryRows>(set, &make_plain_dry_rows_baseline, &make_plain_dry_rows_avx2,
                                                       &make_plain_dry_rows_avx512);
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    for (int x = rows.blocks(p, f, y, x0, x1); x <= x1; ++x)
        dry_cell(p, f, row + x);
}

void fluid_dry_row(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1)
{
    fluid_dry_row(p, f, y, x0, x1, best_instruction_set());
}

void fluid_dry_row_scalar(DryRowPlanes const& p, DryRowFactors const& f, int y, int x0, int x1)
{
    std::ptrdiff_t const row = std::ptrdiff_t(y) * p.stride;
    for (int x = x0; x <= x1; ++x)
        dry_cell(p, f, row + x);
}
