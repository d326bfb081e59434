#include "common/painter/editors/cubic_segment.h"

#include <cmath>

void CubicSegment::SetHermite(float p0, float p1, float m0, float m1)
{
    c0 = p0;
    c1 = m0;
    c2 = -3.0f * p0 + 3.0f * p1 - 2.0f * m0 - m1;
    c3 = 2.0f * p0 - 2.0f * p1 + m0 + m1;
}

void CubicSegment::SetUniformCatmullRom(float x0, float x1, float x2, float x3)
{
    SetHermite(x1, x2, (x2 - x0) * 0.5f, (x3 - x1) * 0.5f);
}

void CubicSegment::SetNonUniformCatmullRom(float x0, float x1, float x2, float x3, float dt0, float dt1, float dt2)
{
    float const m0 = ((x1 - x0) / dt0 - (x2 - x0) / (dt0 + dt1) + (x2 - x1) / dt1) * dt1;
    float const m1 = ((x2 - x1) / dt1 - (x3 - x1) / (dt1 + dt2) + (x3 - x2) / dt2) * dt1;
    SetHermite(x1, x2, m0, m1);
}

namespace {

float squared_distance(Coord2d<float> a, Coord2d<float> b)
{
    float const dx = b.x - a.x;
    float const dy = b.y - a.y;
    return dx * dx + dy * dy;
}

} // namespace

void SetCentripetalCatmullRom(CubicSegment& x, CubicSegment& y, Coord2d<float> p0, Coord2d<float> p1,
                              Coord2d<float> p2, Coord2d<float> p3)
{
    float const e = 9.999998e-17f;
    float const d01 = squared_distance(p0, p1);
    float const d12 = squared_distance(p1, p2);
    float const d23 = squared_distance(p2, p3);
    float const dt1 = d12 < e ? 1.0f : std::sqrt(std::sqrt(d12));
    float const dt0 = d01 < e ? dt1 : std::sqrt(std::sqrt(d01));
    float const dt2 = d23 < e ? dt1 : std::sqrt(std::sqrt(d23));
    x.SetNonUniformCatmullRom(p0.x, p1.x, p2.x, p3.x, dt0, dt1, dt2);
    y.SetNonUniformCatmullRom(p0.y, p1.y, p2.y, p3.y, dt0, dt1, dt2);
}
