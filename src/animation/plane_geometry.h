#pragma once

#include "parameters/coord2d.h"

// The distance from p to the infinite line through a and b, not clamped to
// the segment. With a = b there is no line: the distance to a.
float point_line_distance(Coord2d<float> a, Coord2d<float> b, Coord2d<float> p);

// Whether p and q lie on the same side of the line through a and b; a point
// on the line counts as on either side.
bool same_side_of_line(Coord2d<float> p, Coord2d<float> q, Coord2d<float> a, Coord2d<float> b);
