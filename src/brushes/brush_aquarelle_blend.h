#pragma once

#include "brushes/brush_aquarelle.h"
#include "parameters/parameters.h"

class BrushAquarelleBlendEngine;

// The blend tool: mixes the paint already on the wet sheet under the brush,
// adding neither pigment nor water. Panel: "Size" (SIZE) and "Pressure"
// (PRESSURE).
class BrushAquarelleBlend : public BrushAquarelle
{
    Q_OBJECT

public:
    BrushAquarelleBlend(Mouse const* mouse, int width, int height, Palette* palette);
    ~BrushAquarelleBlend() override;

    // One engine dab at mDab.
    void Draw() override;
    // Applies changed parameters; a change of SIZE, OPACITY, PRESSURE or
    // HARDNESS also rebuilds the footprint.
    void UpdateParams() override;
    ParameterFloat* GetBrushSizeParam() override;
    ParameterFloat* GetHardnessParam() override;
    void SnapshotParameters() override;

    float mStrength = 0;
    // Bound by the brush manager; not owned.
    BrushAquarelleBlendEngine* mpEngine = nullptr;
    Parameters<BrushAquarelleBlendParameterIds::Enum> mParameters;
    // The parameters as they were when the current stroke began.
    Parameters<BrushAquarelleBlendParameterIds::Enum> mSnapshot;
};
