#pragma once

#include <cstdint>

#include "common/painter/images/isa_namespace.h"
#include "common/painter/images/pixel_math.h"
#include "fluid/fluid_simdmp_box_rows.h"

namespace fluid_simdmp {
inline namespace VELLORA_ISA {

// Water counts as absent where the amount is 0 or not a number.
inline bool no_water(float m)
{
    return !(m < 0.0f || m > 0.0f);
}

// The union of the box with the inclusive box (x0, y0) .. (x1, y1), as
// BoundingBox::Add forms it. Spelt out here, like the min and max below,
// because the members of a type shared with the baseline and std::min would
// keep one linker name for every instruction set.
inline void grow_box(BoundingBox<int>& box, int x0, int y0, int x1, int y1)
{
    if (x0 > x1 || y0 > y1)
        return;
    box.x0 = pixel_math::min_of(box.x0, x0);
    box.y0 = pixel_math::min_of(box.y0, y0);
    box.x1 = pixel_math::max_of(box.x1, x1);
    box.y1 = pixel_math::max_of(box.y1, y1);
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
            grow_box(box, x, y, x, y);
    } else if (m > 0.0f) {
        int const x0 = pixel_math::max_of(x - reachL, 16);
        int const x1 = pixel_math::min_of(x + reachR, p.width + 15);
        int const y0 = pixel_math::max_of(y - reachU, 1);
        int const y1 = pixel_math::min_of(y + reachD, p.height);
        for (int yy = y0; yy <= y1; ++yy) {
            std::int32_t* const row = p.changeMap + std::int64_t(yy) * p.stride;
            for (int xx = x0; xx <= x1; ++xx)
                row[xx] = 1;
        }
        grow_box(box, x0, y0, x1, y1);
    }
}

} // namespace VELLORA_ISA
} // namespace fluid_simdmp
