#pragma once

#include <algorithm>
#include <cstdint>

#include "common/painter/images/isa_namespace.h"
#include "fluid/fluid_simdmp_dry_rows.h"
#include "fluid/opacity_tables.h"

// One cell of the second engine's drying pass, in the written order: the
// reference the row kernels keep to bit for bit. Templated on the vector
// width only to keep each instruction set's copy apart.
namespace fluid_simdmp {
inline namespace VELLORA_ISA {

template <int N>
inline void dry_cell(DryPlanes const& p, DryFactors const& f, std::int64_t c)
{
    std::int64_t const s = p.stride;
    float* const mass = p.mass;
    float* const densA = p.densA;
    float* const midA = p.midA;
    float m = mass[c];
    if (double(m) < 1e-8) {
        midA[c] += densA[c];
        m = 0.0f;
        mass[c] = 0.0f;
        densA[c] = 0.0f;
    }
    float fl = p.flow[c] * f.flowDry;
    if (double(fl) < 0.001)
        fl = 0.0f;
    p.flow[c] = fl;
    if (m > 0.0f)
        p.flow[c] = std::min(std::max(fl, 0.2f * m), 1.0f);

    if (m > 0.0f && f.evaporate) {
        int k = int(densA[c - s - 1] > 10.0f) + int(densA[c - s] > 10.0f) + int(densA[c - s + 1] > 10.0f)
                + int(densA[c] > 10.0f) + int(densA[c + 1] > 10.0f) + int(densA[c + s - 1] > 10.0f)
                + int(densA[c + s] > 10.0f) + int(densA[c + s + 1] > 10.0f);
        // The cell to the left got its pigment a moment ago: taken as a
        // branch, the processor guesses it and starts on this cell instead
        // of waiting for the whole of the one before.
        if (densA[c - 1] > 10.0f) {
            asm volatile("");
            ++k;
        }
        float const e = k < 9 ? float(k) * 0.11111111f - 1.0f : 0.0f;
        double const paperTerm = f.paperDryFactor * (double(p.paper[c]) + 128.0) / 255.0 + f.paperDryOffset - 2.0;
        double const left = (f.drymeEdge * double(e) + paperTerm * f.drymeStruct) * f.dryme + f.drymeSub * double(m);
        float const m0 = m;
        m = float(std::max(0.0, left));
        mass[c] = m;
        float const q = (1.0f - std::min(std::max(m / m0, 0.0f), 1.0f)) * densA[c];

        // The pigment that settles mixes its colour into the settled one.
        bool const midFull = !(midA[c] < 3000.0f);
        float const a = fluid_opacity(p.table, midA[c]);
        float const b = fluid_opacity(p.table, q);
        if ((midFull && q >= 3000.0f) || a <= 0.0f) {
            for (int i = 0; i < 3; ++i)
                p.mid[i][c] = p.dens[i][c];
        } else {
            float const v = (1.0f - b) * a;
            float const sc = 1.0f / (b + v);
            for (int i = 0; i < 3; ++i)
                p.mid[i][c] = (p.mid[i][c] * v + p.dens[i][c] * b) * sc;
        }
        midA[c] += q;
        densA[c] = std::max(densA[c] - q, 0.0f);
    }

    // Standing water lifts some of the settled pigment back.
    if (m > 0.0f && midA[c] > 0.0f) {
        float const j = fluid_opacity(p.table, densA[c]);
        float const kk = fluid_opacity(p.table, midA[c]);
        float const lift =
            float(std::clamp((std::max(double(m) - double(j), 0.0) * f.wetWater + 1.0) * f.wetme, 0.0, 1.0));
        float M = lift * kk;
        if (M < 1e-4f)
            M = 0.0f;
        float const g = midA[c] * lift;
        if (j > 0.0f) {
            float const jj = j * (1.0f - M);
            float const sc = 1.0f / (M + jj);
            for (int i = 0; i < 3; ++i)
                p.dens[i][c] = (p.dens[i][c] * jj + p.mid[i][c] * M) * sc;
        } else {
            for (int i = 0; i < 3; ++i)
                p.dens[i][c] = p.mid[i][c];
        }
        densA[c] += g;
        midA[c] = std::max(midA[c] - g, 0.0f);
    }
}

} // namespace VELLORA_ISA
} // namespace fluid_simdmp
