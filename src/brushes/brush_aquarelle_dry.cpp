#include "brushes/brush_aquarelle_dry.h"

#include "brushes/brush_aquarelle_dry_engine.h"
#include "brushes/brush_aquarelle_parameters.h"
#include "common/painter/images/palette.h"

namespace I = BrushAquarelleDryParameterIds;

BrushAquarelleDry::BrushAquarelleDry(Mouse const* mouse, int width, int height, Palette* palette)
    : BrushAquarelle(ToolId::AQUARELLE_DRY, mouse, width, height, palette)
{
    add_float_parameter(mParameters, I::SIZE, &mSize, 2.0f, 100.0f, 30.5f);
    add_float_parameter(mParameters, I::OPACITY, &mOpacity, 0.01f, 1.0f, 0.5f);
    add_float_parameter(mParameters, I::HARDNESS, &mHardness, 0.0f, 5.0f, 3.0f);
    add_float_parameter(mParameters, I::PRESSURE, &mPressure, 0.12f, 1.2f, 0.67f);
    add_float_parameter(mParameters, I::STEP, &mStep, 1.0f, 100.0f, 1.0f);
    mBlendingMode = ColorMixMode::NORMAL;
    mParameters.AddParameter(I::BLENDING_MODE,
                             new ParameterEnumTarget<ColorMixMode::Enum>(&mBlendingMode, I::BLENDING_MODE,
                                                                         parameter_id_name(I::BLENDING_MODE),
                                                                         ColorMixMode::NORMAL));
    mKeepLayerWet = false;
    mParameters.AddParameter(I::KEEP_LAYER_WET, new ParameterBool(&mKeepLayerWet, I::KEEP_LAYER_WET,
                                                                  parameter_id_name(I::KEEP_LAYER_WET), false));
    mCursorSize = mSize;
}

BrushAquarelleDry::~BrushAquarelleDry()
{
    mSnapshot.Clear();
    mParameters.Clear();
}

void BrushAquarelleDry::Draw()
{
    if (mpEngine) {
        ColorA8P const colour = premultiply(mpPalette ? mpPalette->mColor.Get() : ColorA8());
        mpEngine->Draw(mDab.x, mDab.y, colour, *mpPosBuffer, mOpacity, mSize);
    }
}

void BrushAquarelleDry::UpdateParams()
{
    if (apply_brush_parameters(mParameters))
        RebuildFootprint();
}

ParameterFloat* BrushAquarelleDry::GetBrushSizeParam()
{
    return mParameters.GetFloat(I::SIZE);
}

ParameterFloat* BrushAquarelleDry::GetHardnessParam()
{
    return mParameters.GetFloat(I::HARDNESS);
}

void BrushAquarelleDry::SnapshotParameters()
{
    snapshot_brush_parameters(mSnapshot, mParameters);
}
