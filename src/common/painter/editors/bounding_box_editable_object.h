#pragma once

#include "parameters/bounding_box.h"
#include "parameters/coord2d.h"

// What a box editor moves, scales and rotates: a stroke, the string part of a
// stroke, a placed picture.
class BoundingBoxEditableObject
{
public:
    virtual ~BoundingBoxEditableObject() = default;

    virtual BoundingBox<float> GetBoundingBox(bool withMargin, bool rotated) = 0;
    // The box of the object in a frame rotated by angle (radians) about pivot.
    virtual BoundingBox<float> GetRotatedBoundingBox(Coord2d<int> pivot, bool centred, float angle) = 0;
    virtual void Move(Coord2d<float> delta) = 0;
    // Distances from centre divided by factor, then rotated by angle.
    virtual void ScaleAndRotate(float factor, float angle, Coord2d<float> centre) = 0;
    // One axis (0 = x, 1 = y) scaled by 1 / factor in a frame rotated by angle.
    virtual void ScaleAxis(int axis, float factor, float angle, Coord2d<float> centre) = 0;
};
