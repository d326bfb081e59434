#pragma once

#include "brushes/brush_aquarelle.h"
#include "parameters/parameters.h"

class BrushAquarelleSmudgeEngine;

// The smudge tool: drags the wet paint along the stroke. Every dab picks up
// what lies under the previous dab and lays it down, mixed with what is
// there, at the current one; it adds neither pigment nor water. Panel:
// "Size" (SIZE), "Pressure" (PRESSURE) and "Smudge All" (SMEAR_ONLY_WET).
class BrushAquarelleSmudge : public BrushAquarelle
{
    Q_OBJECT

public:
    BrushAquarelleSmudge(Mouse const* mouse, int width, int height, Palette* palette);
    ~BrushAquarelleSmudge() override;

    // One engine dab from mPrevDab to mDab.
    void Draw() override;
    // Applies changed parameters. A new SIZE empties the weight maps and the
    // engine's carried maps; the footprint is never rebuilt here (the stroke
    // step refreshes it at the dab positions).
    void UpdateParams() override;
    ParameterFloat* GetBrushSizeParam() override;
    ParameterFloat* GetHardnessParam() override;
    void SnapshotParameters() override;

    bool mSmearOnlyWet = false;
    float mMidRatio = 0;
    float mBlendVolume = 0;
    // Bound by the brush manager; not owned.
    BrushAquarelleSmudgeEngine* mpEngine = nullptr;
    Parameters<BrushAquarelleSmudgeParameterIds::Enum> mParameters;
    // The parameters as they were when the current stroke began.
    Parameters<BrushAquarelleSmudgeParameterIds::Enum> mSnapshot;
};
