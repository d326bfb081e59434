#pragma once

#include "brushes/brush_aquarelle_engine.h"
#include "parameters/color_a.h"

class MousePosBuffer;

// The wet tool's dab: adds water under the footprint, never above the
// fluid's massMax, and wets the paper's flow. The two families compute
// different dabs; neither reads the colour or the buffer.
class BrushAquarelleWetEngine : public BrushAquarelleEngine_Base
{
public:
    using BrushAquarelleEngine_Base::BrushAquarelleEngine_Base;

    // One dab centred on the grid cell (x, y).
    virtual void Draw(int x, int y, ColorA8P colour, MousePosBuffer const& buffer, float water, float size) = 0;
};

// Plain family: over the square of half-side trunc(size), where BrushOne is
// positive, water x BrushOne more water and a flow raised to at least
// 255 x BrushOne x clamp(2 (1 - paper), 0, 1). Sets the last-dab extent and
// grows the dab box.
class BrushAquarelleWetEngineCPP : public BrushAquarelleWetEngine
{
public:
    using BrushAquarelleWetEngine::BrushAquarelleWetEngine;

    void Draw(int x, int y, ColorA8P colour, MousePosBuffer const& buffer, float water, float size) override;
};

// Second family: inside the open disc of radius trunc(size), Prerend capped
// at 1 more water whatever the tool's water, and the wetness set from the
// paper. A large dab's rows run on the OpenMP team in fixed blocks. Leaves
// the engine's boxes alone.
class BrushAquarelleWetEngineSimdMP : public BrushAquarelleWetEngine
{
public:
    using BrushAquarelleWetEngine::BrushAquarelleWetEngine;

    void Draw(int x, int y, ColorA8P colour, MousePosBuffer const& buffer, float water, float size) override;
};
