#pragma once

#include "common/painter/images/image_one_frame.h"
#include "common/painter/tools/strings.h"
#include "parameters/parameters.h"

// The Tindra string brush, for now the parameter part of it: the strings'
// registry and the brush's own, with their ids, names, ranges and defaults,
// which brush presets and stored strokes read and write by id. The painting
// grows on this class.
class BrushTindra
{
public:
    BrushTindra();
    BrushTindra(BrushTindra const&) = delete;
    BrushTindra& operator=(BrushTindra const&) = delete;

    Strings mStrings;

    // The variables the brush parameters drive.
    bool mDoFill = true;
    bool mDoFillPolygons = false;
    int mFillPolygonsDetail = 1;
    float mFade = 1.0f;
    int mDetail = 1;
    float mOpacity = 0.3f;
    bool mUseSplines = true;
    int mStep = 1;
    bool mUseAntiAliasing = true;
    ImageOneFrameMixMode::Enum mBlendingMode = ImageOneFrameMixMode::NORMAL;
    bool mDrawStrings = false;

    // The live brush parameters, after the variables they drive.
    Parameters<BrushTindraParameterIds::Enum> mParameters;
};
