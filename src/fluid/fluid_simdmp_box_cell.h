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

// The cells a cell of water marks: itself and, towards each neighbour
// without water, 3 cells that way, within the canvas.
struct MarkRect
{
    int x0, y0, x1, y1;
};

inline MarkRect marked_by(BoxPlanes const& p, int x, int y, std::int64_t c)
{
    float const* const mass = p.mass;
    int const reachL = no_water(mass[c - 1]) ? 3 : 0;
    int const reachR = no_water(mass[c + 1]) ? 3 : 0;
    int const reachU = no_water(mass[c - p.stride]) ? 3 : 0;
    int const reachD = no_water(mass[c + p.stride]) ? 3 : 0;
    return MarkRect{pixel_math::max_of(x - reachL, 16), pixel_math::max_of(y - reachU, 1),
                    pixel_math::min_of(x + reachR, p.width + 15), pixel_math::min_of(y + reachD, p.height)};
}

// Sets the marks of r in rows lo .. hi.
inline void set_marks(BoxPlanes const& p, MarkRect const& r, int lo, int hi)
{
    int const y1 = pixel_math::min_of(r.y1, hi);
    for (int yy = pixel_math::max_of(r.y0, lo); yy <= y1; ++yy) {
        std::int32_t* const row = p.changeMap + std::int64_t(yy) * p.stride;
        for (int xx = r.x0; xx <= r.x1; ++xx)
            row[xx] = 1;
    }
}

// The marks and the box of one cell of the region search, its marks set in
// rows lo .. hi only. Marks are only ever set, so cells may take their turn
// in any order: a dry cell may see a mark that a later cell sets, but that
// cell's rectangle joins the box anyway.
template <int N>
inline void mark_cell(BoxPlanes const& p, int x, int y, BoundingBox<int>& box, int lo, int hi)
{
    std::int64_t const c = std::int64_t(y) * p.stride + x;
    float const m = p.mass[c];
    if (m <= 0.0f) {
        if (p.changeMap[c] == 1)
            grow_box(box, x, y, x, y);
    } else if (m > 0.0f) {
        MarkRect const r = marked_by(p, x, y, c);
        set_marks(p, r, lo, hi);
        grow_box(box, r.x0, r.y0, r.x1, r.y1);
    }
}

// Whether the cell takes the mean of its neighbours' Flow: low Flow with at
// most one neighbour without water. Neither is written by the search, so
// this holds before and after it.
inline bool averages(float const* mass, float flow, std::int64_t c, int stride)
{
    int const dry = int(no_water(mass[c - 1])) + int(no_water(mass[c + 1])) + int(no_water(mass[c - stride]))
                    + int(no_water(mass[c + stride]));
    return double(flow) < 0.2 && dry <= 1;
}

// The mean of a cell's neighbours' Flow, in this order: the new Flow to its
// left and above, the old to its right and below.
inline float flow_mean(float const* at, int stride)
{
    return (at[-1] + at[1] + at[-stride] + at[stride]) * 0.25f;
}

// One cell of the region search, in the written order of the cell loop.
// A template on the vector width only to keep each instruction set's copy
// apart; the body is the same for all.
template <int N>
inline void box_cell(BoxPlanes const& p, int x, int y, BoundingBox<int>& box)
{
    std::int64_t const c = std::int64_t(y) * p.stride + x;
    float* const flow = p.flow;
    if (averages(p.mass, flow[c], c, p.stride))
        flow[c] = flow_mean(flow + c, p.stride);
    mark_cell<N>(p, x, y, box, 1, p.height);
}

} // namespace VELLORA_ISA
} // namespace fluid_simdmp
