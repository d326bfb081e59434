#pragma once

#include <algorithm>

#include "fluid/fluid_simdmp_box_rows.h"

namespace fluid_simdmp {

// Water counts as absent where the amount is 0 or not a number.
inline bool no_water(float m)
{
    return !(m < 0.0f || m > 0.0f);
}

// One cell of the region search, in the written order of the cell loop.
// A template on the vector width only to keep each instruction set's copy
// apart; the body is the same for all.
template <int N>
inline void box_cell(BoxPlanes const& p, int x, int y, BoundingBox<int>& box)
{
    std::int64_t const c = std::int64_t(y) * p.stride + x;
    float const* const mass = p.mass;
    int const reachL = no_water(mass[c - 1]) ? 3 : 0;
    int const reachR = no_water(mass[c + 1]) ? 3 : 0;
    int const reachU = no_water(mass[c - p.stride]) ? 3 : 0;
    int const reachD = no_water(mass[c + p.stride]) ? 3 : 0;
    int const dry = (reachL != 0) + (reachR != 0) + (reachU != 0) + (reachD != 0);
    float* const flow = p.flow;
    if (double(flow[c]) < 0.2 && dry <= 1)
        flow[c] = (flow[c - 1] + flow[c + 1] + flow[c - p.stride] + flow[c + p.stride]) * 0.25f;
    float const m = mass[c];
    if (m <= 0.0f) {
        if (p.changeMap[c] == 1)
            box.Add(x, y);
    } else if (m > 0.0f) {
        int const x0 = std::max(x - reachL, 16);
        int const x1 = std::min(x + reachR, p.width + 15);
        int const y0 = std::max(y - reachU, 1);
        int const y1 = std::min(y + reachD, p.height);
        for (int yy = y0; yy <= y1; ++yy)
            std::fill(p.changeMap + std::int64_t(yy) * p.stride + x0, p.changeMap + std::int64_t(yy) * p.stride + x1 + 1,
                      1);
        box.Add(BoundingBox<int>(x0, y0, x1, y1));
    }
}

} // namespace fluid_simdmp
