#include "animation/plane_geometry.h"

#include <cmath>

float point_line_distance(Coord2d<float> a, Coord2d<float> b, Coord2d<float> p)
{
    float const dx = b.x - a.x, dy = b.y - a.y;
    float const dd = dx * dx + dy * dy;
    // Coincident points of a stroke happen: 0 / 0 would answer NaN.
    if (dd == 0.0f)
        return std::hypot(p.x - a.x, p.y - a.y);
    float const t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / dd;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

bool same_side_of_line(Coord2d<float> p, Coord2d<float> q, Coord2d<float> a, Coord2d<float> b)
{
    float const k = a.x * b.y - a.y * b.x;
    auto const side = [&](Coord2d<float> s) { return s.x * (a.y - b.y) + s.y * (b.x - a.x) + k; };
    return side(p) * side(q) >= 0.0f;
}
