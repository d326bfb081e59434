#pragma once

#include "brushes/brush_aquarelle_engine.h"

class MousePosBuffer;

// The blend tool's dab: averages the moving (Dens) and the settled (Mid)
// pigment, the water and the flow under the dab and pulls every cell of it
// towards those averages by its weight. The two families compute different
// dabs; neither reads the position buffer.
class BrushAquarelleBlendEngine : public BrushAquarelleEngine_Base
{
public:
    using BrushAquarelleEngine_Base::BrushAquarelleEngine_Base;

    // One dab centred on the grid cell (x, y).
    virtual void Draw(int x, int y, MousePosBuffer const& buffer, float strength, float size) = 0;
};

// Plain family: the area is the last-dab extent the stroke step left (the
// batched footprint in Prerend), averaged over its cells of positive weight
// and one cell around; the weight is the footprint clamped to 0..1 and
// strength is not read. Grows the dab box.
class BrushAquarelleBlendEngineCPP : public BrushAquarelleBlendEngine
{
public:
    using BrushAquarelleBlendEngine::BrushAquarelleBlendEngine;

    void Draw(int x, int y, MousePosBuffer const& buffer, float strength, float size) override;
};

// Second family: the square of half-side trunc(size), averaged whole; the
// weight is Prerend less the paper term, times strength (the Mid pass also
// times blendMidRatio). Leaves the engine's boxes alone.
class BrushAquarelleBlendEngineSimdMP : public BrushAquarelleBlendEngine
{
public:
    using BrushAquarelleBlendEngine::BrushAquarelleBlendEngine;

    void Draw(int x, int y, MousePosBuffer const& buffer, float strength, float size) override;
};
