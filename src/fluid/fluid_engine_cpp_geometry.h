#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fluid/fluid_float_ops.h"
#include "parameters/bounding_box.h"

// Boxes and traced-back points shared by the passes of the plain engine.
namespace fluid_cpp {

// b inside limit. An empty result keeps its corners as they fell: the
// engine's boxes are compared and united as they are.
inline BoundingBox<int> clamped_to(BoundingBox<int> b, BoundingBox<int> const& limit)
{
    b.x0 = std::max(b.x0, limit.x0);
    b.y0 = std::max(b.y0, limit.y0);
    b.x1 = std::min(b.x1, limit.x1);
    b.y1 = std::min(b.y1, limit.y1);
    return b;
}

inline BoundingBox<int> united(BoundingBox<int> const& a, BoundingBox<int> const& b)
{
    if (a.IsEmpty())
        return b;
    BoundingBox<int> r = a;
    r.Add(b);
    return r;
}

// The 2 x 2 cells a point traced back along the velocity samples, with their
// bilinear weights: b, b + 1, b + stride and b + stride + 1.
struct Trace
{
    std::ptrdiff_t b;
    int iy;
    float w00, w10, w01, w11;
};

// The traced point is kept in [0, stride - 1) x [0, rows - 1), so the four
// cells lie inside the plane whatever the velocity; a point that stays inside
// is sampled as it is.
struct TraceLimits
{
    int stride;
    float xMax;
    float yMax;

    TraceLimits(int stride_, int rows)
        : stride(stride_)
        , xMax(std::nextafter(float(stride_ - 1), 0.0f))
        , yMax(std::nextafter(float(rows - 1), 0.0f))
    {
    }
};

inline Trace trace_back(int x, int y, float u, float v, TraceLimits const& lim)
{
    float sx = float(x) - u;
    float sy = float(y) - v;
    // The maximum with 0 comes first so that NaN lands on 0 as well.
    sx = fluid_min(lim.xMax, fluid_max(0.0f, sx));
    sy = fluid_min(lim.yMax, fluid_max(0.0f, sy));
    int const ix = int(sx);
    int const iy = int(sy);
    float const fx = sx - float(ix);
    float const fy = sy - float(iy);
    Trace t;
    t.b = std::ptrdiff_t(iy) * lim.stride + ix;
    t.iy = iy;
    t.w00 = (1.0f - fx) * (1.0f - fy);
    t.w10 = fx * (1.0f - fy);
    t.w01 = (1.0f - fx) * fy;
    t.w11 = fx * fy;
    return t;
}

} // namespace fluid_cpp
