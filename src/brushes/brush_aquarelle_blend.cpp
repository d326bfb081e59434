#include "brushes/brush_aquarelle_blend.h"

#include "brushes/brush_aquarelle_blend_engine.h"
#include "brushes/brush_aquarelle_parameters.h"

namespace I = BrushAquarelleBlendParameterIds;

BrushAquarelleBlend::BrushAquarelleBlend(Mouse const* mouse, int width, int height, Palette* palette)
    : BrushAquarelle(ToolId::AQUARELLE_BLEND, mouse, width, height, palette)
{
    add_float_parameter(mParameters, I::SIZE, &mSize, 2.0f, 100.0f, 30.5f);
    add_float_parameter(mParameters, I::OPACITY, &mOpacity, 0.0f, 1.0f, 0.5f);
    add_float_parameter(mParameters, I::HARDNESS, &mHardness, 0.0f, 5.0f, 3.0f);
    add_float_parameter(mParameters, I::PRESSURE, &mPressure, 0.15f, 1.2f, 0.51f);
    add_float_parameter(mParameters, I::STEP, &mStep, 1.0f, 100.0f, 1.0f);
    add_float_parameter(mParameters, I::STRENGTH, &mStrength, 0.0f, 1.0f, 0.4f);
    mCursorSize = mSize;
}

BrushAquarelleBlend::~BrushAquarelleBlend()
{
    mSnapshot.Clear();
    mParameters.Clear();
}

void BrushAquarelleBlend::Draw()
{
    if (mpEngine)
        mpEngine->Draw(mDab.x, mDab.y, *mpPosBuffer, mStrength, mSize);
}

void BrushAquarelleBlend::UpdateParams()
{
    if (apply_brush_parameters(mParameters))
        RebuildFootprint();
}

ParameterFloat* BrushAquarelleBlend::GetBrushSizeParam()
{
    return mParameters.GetFloat(I::SIZE);
}

ParameterFloat* BrushAquarelleBlend::GetHardnessParam()
{
    return mParameters.GetFloat(I::HARDNESS);
}

void BrushAquarelleBlend::SnapshotParameters()
{
    snapshot_brush_parameters(mSnapshot, mParameters);
}
