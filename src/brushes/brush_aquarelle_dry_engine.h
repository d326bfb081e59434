#pragma once

#include "brushes/brush_aquarelle_engine.h"
#include "parameters/color_a.h"

class MousePosBuffer;

// The dry tool's dab: lowers the water under the footprint and, as it runs
// out, the flow. The two families compute different dabs; neither reads the
// colour or the buffer.
class BrushAquarelleDryEngine : public BrushAquarelleEngine_Base
{
public:
    using BrushAquarelleEngine_Base::BrushAquarelleEngine_Base;

    // One dab centred on the grid cell (x, y).
    virtual void Draw(int x, int y, ColorA8P colour, MousePosBuffer const& buffer, float opacity, float size) = 0;
};

// Plain family: over the square of half-side trunc(size), water times
// 1 - BrushOne x opacity x 0.02 (never below 0.00001) where the footprint is
// positive; the flow drops by at least 1 once the water is below 0.01,
// unless the tool keeps the layer wet. Sets the last-dab extent and grows
// the dab box.
class BrushAquarelleDryEngineCPP : public BrushAquarelleDryEngine
{
public:
    using BrushAquarelleDryEngine::BrushAquarelleDryEngine;

    void Draw(int x, int y, ColorA8P colour, MousePosBuffer const& buffer, float opacity, float size) override;
};

// Second family: inside the open disc of radius trunc(size), water times
// 0.999 x (1 - Prerend clamped to 0..1), never below 0.001, and the flow
// dried out where the footprint is positive. Leaves the engine's boxes alone.
class BrushAquarelleDryEngineSimdMP : public BrushAquarelleDryEngine
{
public:
    using BrushAquarelleDryEngine::BrushAquarelleDryEngine;

    void Draw(int x, int y, ColorA8P colour, MousePosBuffer const& buffer, float opacity, float size) override;
};
