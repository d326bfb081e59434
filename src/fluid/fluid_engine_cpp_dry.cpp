#include "fluid/fluid_engine_cpp.h"

#include <algorithm>
#include <cstdint>

#include "fluid/fluid_engine_cpp_geometry.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/opacity_tables.h"

using fluid_cpp::clamped_to;

void FluidEngineCPP::DryDensity(float* mass, float* midRGB, float* midA, float* densRGB, float* densA)
{
    FluidParams& p = *mpParams;
    BoundingBox<int> const box = clamped_to(mProcessBBox, mBoundsBBox);
    bool const dryAll = p.dryAllRequest;
    if (box.IsEmpty()) {
        if (dryAll)
            p.dryAllRequest = false;
        return;
    }

    float const dryme = dryAll ? 1000.0f : p.dryme;
    float const drymeSub = p.drymeSub;
    float const drymeEdge = p.drymeEdge;
    float const drymeStruct = p.drymeStruct;
    float const wetme = p.wetme;
    float const wetWater = p.wetWater;
    float const plasterLimit = p.plasterLimit;
    float const* const table = fluid_opacity_table();
    int const stride = mStride;
    std::uint8_t* const mask = mArrays.pigmentMask.get();

    // The edge term counts pigmented neighbours as they were before the pass,
    // so no cell reads a value another thread is writing.
    fluid_parallel_rows(box.y0 - 1, box.y1 + 1, [&](int y) {
        std::size_t const row = std::size_t(y) * stride;
        for (int x = box.x0 - 1; x <= box.x1 + 1; ++x)
            mask[row + x] = densA[row + x] > 10.0f ? 1 : 0;
    });

    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            std::size_t const k = std::size_t(y) * stride + x;
            float const m = mass[k];
            if (!(m > 0.0f))
                continue;

            float e = 0.0f;
            if (plasterLimit > midA[k]) {
                std::uint8_t const* a = mask + k - stride;
                std::uint8_t const* b = mask + k;
                std::uint8_t const* c = mask + k + stride;
                int const n = a[-1] + a[0] + a[1] + b[-1] + b[0] + b[1] + c[-1] + c[0] + c[1];
                if (n != 9)
                    e = (float(n) * 0.11111111f - 1.0f) * drymeEdge;
            }
            float const v = (e - drymeStruct) * dryme + drymeSub * m;
            float const m2 = v < 0.0001f ? 0.0f : v - 0.0001f;
            mass[k] = m2;

            float const r = std::min(std::max(m2 / m, 0.0f), 1.0f);
            float const d = (1.0f - r) * densA[k];
            float* const mid = midRGB + 3 * k;
            float* const dens = densRGB + 3 * k;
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
                float const w = std::min(std::max((std::max(mass[k] - tD2, 0.0f) * wetWater + 1.0f) * wetme, 0.0f), 1.0f);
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
    });

    if (dryAll)
        p.dryAllRequest = false;
}
