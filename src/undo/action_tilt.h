#pragma once

#include "parameters/coord2d.h"
#include "undo/action.h"

class FluidInterface;

// One change of the canvas tilt, the fluid's pair of tilt speeds
// (tiltSpeedX, tiltSpeedY): undo writes the pair from before the gesture,
// redo the pair after it, x before y, each clamped by its parameter. It
// belongs to no layer, is never merged and counts as a step also when the
// pair did not change. The fluid is not owned; it outlives the undo stack.
class ActionTilt : public Action
{
public:
    ActionTilt(FluidInterface* fluid, Coord2d<float> oldTilt, Coord2d<float> newTilt);

    void Undo() override;
    void Redo() override;
    void PrintName() const override;
    int GetType() const override;
    int WorksOnLayerWithId() const override;
    bool IsValid() const override;

    // Writes t to the fluid's tilt speeds; a coordinate that is not a number
    // is written as 0.
    static void WriteTilt(FluidInterface* fluid, Coord2d<float> t);
    static Coord2d<float> ReadTilt(FluidInterface* fluid);

    FluidInterface* mpFluid;
    Coord2d<float> mOldTilt;
    Coord2d<float> mNewTilt;
};
