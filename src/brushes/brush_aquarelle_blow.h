#pragma once

#include "brushes/brush_aquarelle.h"
#include "parameters/parameters.h"

class BrushAquarelleBlowEngine;

// The blow tool: pushes the wet paint the way the pointer moves, as air
// blown across the sheet. Panel: "Size" (SIZE). A mouse stroke ends at the
// release, with no finishing tail.
class BrushAquarelleBlow : public BrushAquarelle
{
    Q_OBJECT

public:
    BrushAquarelleBlow(Mouse const* mouse, int width, int height, Palette* palette);
    ~BrushAquarelleBlow() override;

    // One engine dab from the previous dab cell to mDab.
    void Draw() override;
    BoundingBox<int> DrawCursor(QPainter* painter, Coord2d<float> position, AffineTransformMapper const& view,
                                Image const* background, int outsideColor) override;
    // Applies changed parameters; a change of SIZE, OPACITY, PRESSURE or
    // HARDNESS also rebuilds the footprint.
    void UpdateParams() override;
    ParameterFloat* GetBrushSizeParam() override;
    ParameterFloat* GetHardnessParam() override;
    void SnapshotParameters() override;

    float mStrength = 0;
    float mMaxLimit = 0;
    // Stored with the brush; no engine reads it.
    float mSmudge = 0;
    // Bound by the brush manager; not owned.
    BrushAquarelleBlowEngine* mpEngine = nullptr;
    Parameters<BrushAquarelleBlowParameterIds::Enum> mParameters;
    // The parameters as they were when the current stroke began.
    Parameters<BrushAquarelleBlowParameterIds::Enum> mSnapshot;
};
