#pragma once

#include "brushes/brush_aquarelle_engine.h"
#include "brushes/brush_aquarelle_footprint.h"

class MousePosBuffer;

// The blow tool's dab: adds velocity in the direction from the previous dab
// cell (px, py) to this one (x, y) under the footprint and drags the flow
// along from the cell the previous dab covered. A cell whose previous-dab
// counterpart lies outside columns 1..W and rows 1..H of the grid is left
// alone. The two families compute different dabs; neither reads the buffer.
class BrushAquarelleBlowEngine : public BrushAquarelleEngine_Base
{
public:
    using BrushAquarelleEngine_Base::BrushAquarelleEngine_Base;

    virtual void Draw(int x, int y, int px, int py, MousePosBuffer const& buffer, float strength, float size) = 0;
};

// Plain family: over the square of half-side trunc(size), cells with water
// get the move clamped per axis to the tool's MAX_LIMIT times BrushOne x
// strength (capped at 1), and their flow re-seeded from the paper; then the
// flow is dragged from the previous cell through the scratch map, weighted
// by strength x 10. The drag never exceeds flowMax, so no STRENGTH
// overflows the flow. Sets the last-dab extent and grows the dab box.
class BrushAquarelleBlowEngineCPP : public BrushAquarelleBlowEngine
{
public:
    BrushAquarelleBlowEngineCPP(FluidEngine* fluid, BrushAquarellePrerendEngine* prerend);

    void Draw(int x, int y, int px, int py, MousePosBuffer const& buffer, float strength, float size) override;

    // The dragged flow of the last dab by footprint index; kept between
    // dabs, allocated once.
    FootprintMap mScratch;
};

// Second family: inside the open disc of radius trunc(size), the unit
// direction of the move times Prerend x strength, water or not, and the flow
// averaged with the previous cell's. Leaves the engine's boxes alone.
class BrushAquarelleBlowEngineSimdMP : public BrushAquarelleBlowEngine
{
public:
    using BrushAquarelleBlowEngine::BrushAquarelleBlowEngine;

    void Draw(int x, int y, int px, int py, MousePosBuffer const& buffer, float strength, float size) override;
};
