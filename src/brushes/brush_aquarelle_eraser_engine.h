#pragma once

#include "brushes/brush_aquarelle_engine.h"

class MousePosBuffer;

// The watercolour eraser's dab: lowers the settled and the moving pigment
// amounts (and the water with the moving one) under the footprint and clears
// amounts that fall below 1. Colours are never touched. The two families
// compute different dabs.
class BrushAquarelleEraserEngine : public BrushAquarelleEngine_Base
{
public:
    using BrushAquarelleEngine_Base::BrushAquarelleEngine_Base;

    // One dab centred on the grid cell (x, y); the buffer is not read.
    virtual void Draw(int x, int y, MousePosBuffer const& buffer, float opacity, float size) = 0;
};

// Plain family: over the whole square of half-side trunc(size), each cell
// erased by its weight in BrushOne plus the paper term weighted by
// (1 - opacity) x structToBrush; the flow of cells whose water runs out
// drops unless the tool keeps the layer wet. Sets the last-dab extent and
// grows the changed box.
class BrushAquarelleEraserEngineCPP : public BrushAquarelleEraserEngine
{
public:
    using BrushAquarelleEraserEngine::BrushAquarelleEraserEngine;

    void Draw(int x, int y, MousePosBuffer const& buffer, float opacity, float size) override;
};

// Second family: inside the open disc of radius trunc(size), cells whose
// Prerend weight beats the paper term are scaled by 1 - 0.1 x opacity. A dab
// is a few hundred microseconds at most: it stays on the calling thread.
class BrushAquarelleEraserEngineSimdMP : public BrushAquarelleEraserEngine
{
public:
    using BrushAquarelleEraserEngine::BrushAquarelleEraserEngine;

    void Draw(int x, int y, MousePosBuffer const& buffer, float opacity, float size) override;
};
