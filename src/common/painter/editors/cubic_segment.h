#pragma once

#include "parameters/coord2d.h"

// One cubic curve segment p(t) = c0 + c1 t + c2 t^2 + c3 t^3, t from 0 (the
// segment's first point) to 1 (its second point). A curve in the plane is a
// pair of them, x first.
struct CubicSegment
{
    float c0 = 0, c1 = 0, c2 = 0, c3 = 0;

    // End values p0, p1 and end tangents m0, m1.
    void SetHermite(float p0, float p1, float m0, float m1);
    // The segment from x1 to x2 with tangents (x2 - x0) / 2 and (x3 - x1) / 2.
    void SetUniformCatmullRom(float x0, float x1, float x2, float x3);
    // The segment from x1 to x2 for knot intervals dt0, dt1, dt2, the
    // tangents scaled to the middle interval.
    void SetNonUniformCatmullRom(float x0, float x1, float x2, float x3, float dt0, float dt1, float dt2);

    float Evaluate(float t) const { return ((c3 * t + c2) * t + c1) * t + c0; }
};

// The centripetal segment from p1 to p2: knot intervals are the square roots
// of the point distances. Coincident points never divide by zero: a middle
// pair closer than 1e-8 takes the interval 1, an outer pair the middle one.
void SetCentripetalCatmullRom(CubicSegment& x, CubicSegment& y, Coord2d<float> p0, Coord2d<float> p1,
                              Coord2d<float> p2, Coord2d<float> p3);
