#pragma once

#include "parameters/bounding_box.h"
#include "parameters/coord2d.h"

// What a box editor moves, scales and rotates: a stroke, the string part of a
// stroke, a selection of Corona fields. Angles are radians; a scale argument
// divides distances from the centre.
class BoundingBoxEditableObject
{
public:
    virtual ~BoundingBoxEditableObject() = default;

    // The axis-aligned box of the object, canvas units.
    virtual BoundingBox<float> GetBoundingBox() = 0;
    // The box of the points taken relative to centre and turned by angle;
    // with centred, shifted by its own middle so that it is symmetric about 0.
    virtual BoundingBox<float> GetBoundingBoxRotated(Coord2d<int> centre, bool centred, float angle) = 0;
    virtual void MoveBy(Coord2d<float> delta) = 0;
    // Every point p to centre + R(angle) ((p - centre) / divisor).
    virtual void RotateScale(float divisor, float angle, Coord2d<float> centre) = 0;
    // In the frame turned by angle about centre, x (axis 0) or y (axis 1)
    // relative to the centre divided by divisor.
    virtual void ScaleAxis(int axis, float divisor, float angle, Coord2d<float> centre) = 0;
};
