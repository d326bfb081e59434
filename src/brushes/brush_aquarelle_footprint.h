#pragma once

#include <cstddef>
#include <memory>

// The footprint maps of the watercolour dab engines: 516 x 516 floats each,
// the element for the offset (dx, dy) from the dab centre at
// kFootprintCentre + 512 dy + dx (row stride 512, centre (256, 256)). The
// 516-float rows matter only to whole-map copies.
constexpr int kFootprintSide = 516;
constexpr int kFootprintSize = kFootprintSide * kFootprintSide;
constexpr int kFootprintStride = 512;
constexpr int kFootprintCentre = 256 * kFootprintStride + 256;

// The farthest offset a footprint loop may reach and stay inside a map.
constexpr int kFootprintMaxReach = 256;
// The same for loops that also read the grain texture shifted by a texture
// offset (at most 50 cells either way).
constexpr int kTexturedFootprintMaxReach = kFootprintMaxReach - 50;

inline int footprint_index(int dx, int dy)
{
    return kFootprintCentre + kFootprintStride * dy + dx;
}

// The reach trunc(r + 1) of a footprint of radius r, limited to maxReach;
// -1 (nothing) for a radius that is not a number or below -1.
inline int footprint_reach(float r, int maxReach = kFootprintMaxReach)
{
    if (!(r >= -1.0f))
        return -1;
    if (!(r + 1.0f < float(maxReach)))
        return maxReach;
    return int(r + 1.0f);
}

// The dab radius trunc(size), limited to what the maps hold; -1 for a size
// below 0 or not a number.
inline int footprint_radius(float size)
{
    if (!(size >= 0.0f))
        return -1;
    if (!(size < float(kFootprintMaxReach)))
        return kFootprintMaxReach;
    return int(size);
}

using FootprintMap = std::unique_ptr<float[]>;

// A map of kFootprintSize zeros.
inline FootprintMap make_footprint_map()
{
    return FootprintMap(new float[kFootprintSize]());
}

// One map of a state copy between engine families: all kFootprintSize
// floats when both maps exist, otherwise the line "WARNING: Layer #<type> is
// NULL" on standard error and nothing copied.
void copy_footprint_map(float* target, float const* source, int type);
