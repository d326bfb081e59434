#pragma once

#include "brushes/brush_aquarelle.h"
#include "parameters/parameters.h"

class BrushAquarelleDryEngine;

// The dry tool: takes the water out from under the brush and, as it runs
// out, the flow that keeps the paint moving, so the paint settles. Panel:
// "Size" (SIZE), "Absorbency" (OPACITY) and "Keep Layer Wet"
// (KEEP_LAYER_WET). A mouse stroke ends at the release, with no finishing
// tail.
class BrushAquarelleDry : public BrushAquarelle
{
    Q_OBJECT

public:
    BrushAquarelleDry(Mouse const* mouse, int width, int height, Palette* palette);
    ~BrushAquarelleDry() override;

    // One engine dab at mDab.
    void Draw() override;
    // Applies changed parameters; a change of SIZE, OPACITY, PRESSURE or
    // HARDNESS also rebuilds the footprint.
    void UpdateParams() override;
    ParameterFloat* GetBrushSizeParam() override;
    ParameterFloat* GetHardnessParam() override;
    void SnapshotParameters() override;

    // Bound by the brush manager; not owned.
    BrushAquarelleDryEngine* mpEngine = nullptr;
    Parameters<BrushAquarelleDryParameterIds::Enum> mParameters;
    // The parameters as they were when the current stroke began.
    Parameters<BrushAquarelleDryParameterIds::Enum> mSnapshot;
};
