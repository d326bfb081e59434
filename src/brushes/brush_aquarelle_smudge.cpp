#include "brushes/brush_aquarelle_smudge.h"

#include "brushes/brush_aquarelle_parameters.h"
#include "brushes/brush_aquarelle_prerend_engine.h"
#include "brushes/brush_aquarelle_smudge_engine.h"

namespace I = BrushAquarelleSmudgeParameterIds;

BrushAquarelleSmudge::BrushAquarelleSmudge(Mouse const* mouse, int width, int height, Palette* palette)
    : BrushAquarelle(ToolId::AQUARELLE_SMUDGE, mouse, width, height, palette)
{
    add_float_parameter(mParameters, I::SIZE, &mSize, 2.0f, 100.0f, 30.5f);
    add_float_parameter(mParameters, I::OPACITY, &mOpacity, 0.0f, 1.0f, 0.9f);
    add_float_parameter(mParameters, I::HARDNESS, &mHardness, 0.0f, 5.0f, 3.0f);
    add_float_parameter(mParameters, I::PRESSURE, &mPressure, 0.15f, 1.2f, 0.67f);
    add_float_parameter(mParameters, I::STEP, &mStep, 1.0f, 100.0f, 1.0f);
    add_float_parameter(mParameters, I::MID_RATIO, &mMidRatio, 0.0f, 1.0f, 0.9f);
    add_float_parameter(mParameters, I::BLEND_VOLUME, &mBlendVolume, 0.0f, 1.0f, 1.0f);
    mBlendingMode = ColorMixMode::NORMAL;
    mParameters.AddParameter(I::BLENDING_MODE,
                             new ParameterEnumTarget<ColorMixMode::Enum>(&mBlendingMode, I::BLENDING_MODE,
                                                                         parameter_id_name(I::BLENDING_MODE),
                                                                         ColorMixMode::NORMAL));
    mSmearOnlyWet = false;
    mParameters.AddParameter(I::SMEAR_ONLY_WET, new ParameterBool(&mSmearOnlyWet, I::SMEAR_ONLY_WET,
                                                                  parameter_id_name(I::SMEAR_ONLY_WET), false));
    mCursorSize = mSize;
}

BrushAquarelleSmudge::~BrushAquarelleSmudge()
{
    mSnapshot.Clear();
    mParameters.Clear();
}

void BrushAquarelleSmudge::Draw()
{
    if (mpEngine)
        mpEngine->Draw(mDab.x, mDab.y, mPrevDab.x, mPrevDab.y, mFirstDab, mOpacity, mSize, mMidRatio, mBlendVolume);
}

void BrushAquarelleSmudge::UpdateParams()
{
    // What the maps hold belongs to the old size.
    if (mParameters.GetFloat(I::SIZE)->Changed()) {
        if (mpPrerendEngine)
            mpPrerendEngine->ClearPrerend();
        if (mpEngine)
            mpEngine->ClearLayers();
    }
    mParameters.UpdateTargetVars();
}

ParameterFloat* BrushAquarelleSmudge::GetBrushSizeParam()
{
    return mParameters.GetFloat(I::SIZE);
}

ParameterFloat* BrushAquarelleSmudge::GetHardnessParam()
{
    return mParameters.GetFloat(I::HARDNESS);
}

void BrushAquarelleSmudge::SnapshotParameters()
{
    snapshot_brush_parameters(mSnapshot, mParameters);
}
