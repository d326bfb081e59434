#pragma once

#include "brushes/brush_aquarelle.h"
#include "parameters/parameters.h"

class BrushAquarelleEraserEngine;

// The watercolour eraser: takes wet and settled pigment off the sheet through
// the dab engine of the current family. Panel: "Size" (SIZE), "Pressure"
// (PRESSURE), "Softness" (OPACITY) and "Keep Layer Wet" (KEEP_LAYER_WET).
class BrushAquarelleEraser : public BrushAquarelle
{
    Q_OBJECT

public:
    BrushAquarelleEraser(Mouse const* mouse, int width, int height, Palette* palette);
    ~BrushAquarelleEraser() override;

    // One engine dab at mDab.
    void Draw() override;
    // Applies changed parameters; a change of SIZE, OPACITY, PRESSURE or
    // HARDNESS also rebuilds the footprint.
    void UpdateParams() override;
    ParameterFloat* GetBrushSizeParam() override;
    ParameterFloat* GetHardnessParam() override;
    void SnapshotParameters() override;

    float mAddWater = 0;
    // Bound by the brush manager; not owned.
    BrushAquarelleEraserEngine* mpEngine = nullptr;
    Parameters<BrushAquarelleEraserParameterIds::Enum> mParameters;
    // The parameters as they were when the current stroke began.
    Parameters<BrushAquarelleEraserParameterIds::Enum> mSnapshot;
};
