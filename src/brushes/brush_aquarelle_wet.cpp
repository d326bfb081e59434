#include "brushes/brush_aquarelle_wet.h"

#include "brushes/brush_aquarelle_parameters.h"
#include "brushes/brush_aquarelle_smudge.h"
#include "brushes/brush_aquarelle_wet_engine.h"
#include "common/painter/images/palette.h"

namespace I = BrushAquarelleWetParameterIds;

BrushAquarelleWet::BrushAquarelleWet(Mouse const* mouse, int width, int height, Palette* palette)
    : BrushAquarelle(ToolId::AQUARELLE_WET, mouse, width, height, palette)
{
    add_float_parameter(mParameters, I::SIZE, &mSize, 2.0f, 100.0f, 30.5f);
    add_float_parameter(mParameters, I::OPACITY, &mOpacity, 0.01f, 1.0f, 1.0f);
    add_float_parameter(mParameters, I::HARDNESS, &mHardness, 0.0f, 5.0f, 3.0f);
    add_float_parameter(mParameters, I::PRESSURE, &mPressure, 1.0f, 3.0f, 2.0f);
    add_float_parameter(mParameters, I::STEP, &mStep, 1.0f, 100.0f, 1.0f);
    add_float_parameter(mParameters, I::ADD_WATER, &mAddWater, 0.0f, 0.5f, 0.5f);
    mBlendingMode = ColorMixMode::NORMAL;
    mParameters.AddParameter(I::BLENDING_MODE,
                             new ParameterEnumTarget<ColorMixMode::Enum>(&mBlendingMode, I::BLENDING_MODE,
                                                                         parameter_id_name(I::BLENDING_MODE),
                                                                         ColorMixMode::NORMAL));
    mCursorSize = mSize;
}

BrushAquarelleWet::~BrushAquarelleWet()
{
    mSnapshot.Clear();
    mParameters.Clear();
}

void BrushAquarelleWet::Draw()
{
    if (mpEngine) {
        ColorA8P const colour = premultiply(mpPalette ? mpPalette->mColor.Get() : ColorA8());
        mpEngine->Draw(mDab.x, mDab.y, colour, *mpPosBuffer, mAddWater * mAddWater * 0.5f, mSize);
    }
}

void BrushAquarelleWet::UpdateParams()
{
    if (apply_brush_parameters(mParameters))
        RebuildFootprint();
    if (mpSmudge)
        mpSmudge->UpdateParams();
}

ParameterFloat* BrushAquarelleWet::GetBrushSizeParam()
{
    return mParameters.GetFloat(I::SIZE);
}

ParameterFloat* BrushAquarelleWet::GetHardnessParam()
{
    return mParameters.GetFloat(I::HARDNESS);
}

void BrushAquarelleWet::SnapshotParameters()
{
    snapshot_brush_parameters(mSnapshot, mParameters);
}
