#pragma once

#include "brushes/brush_aquarelle.h"
#include "parameters/parameters.h"

class BrushAquarelleSmudge;
class BrushAquarelleWetEngine;

// The wet tool (the water tool to users): wets the sheet under the brush
// without adding pigment, raising the water up to the fluid's massMax and
// the flow from the paper. Panel: "Size" (SIZE) and "Water" (ADD_WATER). A
// mouse stroke ends at the release, with no finishing tail.
class BrushAquarelleWet : public BrushAquarelle
{
    Q_OBJECT

public:
    BrushAquarelleWet(Mouse const* mouse, int width, int height, Palette* palette);
    // Leaves the smudge tool alone.
    ~BrushAquarelleWet() override;

    // One engine dab at mDab with the water ADD_WATER^2 x 0.5.
    void Draw() override;
    // Applies changed parameters; a change of SIZE, OPACITY, PRESSURE or
    // HARDNESS also rebuilds the footprint. Then the smudge tool's, when
    // linked.
    void UpdateParams() override;
    ParameterFloat* GetBrushSizeParam() override;
    ParameterFloat* GetHardnessParam() override;
    void SnapshotParameters() override;

    float mAddWater = 0;
    // Bound by the brush manager; not owned.
    BrushAquarelleWetEngine* mpEngine = nullptr;
    // The painter's smudge tool, set by the painter set-up; not owned.
    BrushAquarelleSmudge* mpSmudge = nullptr;
    Parameters<BrushAquarelleWetParameterIds::Enum> mParameters;
    // The parameters as they were when the current stroke began.
    Parameters<BrushAquarelleWetParameterIds::Enum> mSnapshot;
};
