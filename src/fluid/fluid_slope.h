#pragma once

#include "common/painter/images/isa_namespace.h"

// The fall of a surface across a cell, from its values before, at and after
// the cell: taken one-sided towards the lower neighbour where the cell lies on
// a slope, and across both neighbours at a local minimum or maximum. Positive
// when the surface falls towards the next cell.
inline namespace VELLORA_ISA {

inline float fluid_slope(float before, float at, float after)
{
    if (before > at)
        return after > at ? before - after : at - after;
    return after > at ? before - at : before - after;
}

} // namespace VELLORA_ISA
