#include "brushes/brush_aquarelle_eraser.h"

#include "brushes/brush_aquarelle_eraser_engine.h"
#include "parameters/parameter_id_name.h"

namespace {

using Ids = BrushAquarelleEraserParameterIds::Enum;

} // namespace

BrushAquarelleEraser::BrushAquarelleEraser(Mouse const* mouse, int width, int height, Palette* palette)
    : BrushAquarelle(ToolId::AQUARELLE_ERASER, mouse, width, height, palette)
{
    auto add_float = [this](Ids id, float* target, float min, float max, float value) {
        auto* const p = new ParameterFloat(target, id, parameter_id_name(id), min, max, value);
        *target = value;
        mParameters.AddParameter(id, p);
    };
    namespace I = BrushAquarelleEraserParameterIds;
    add_float(I::SIZE, &mSize, 2.0f, 100.0f, 30.5f);
    add_float(I::OPACITY, &mOpacity, 0.0f, 1.0f, 0.0f);
    add_float(I::HARDNESS, &mHardness, 0.0f, 5.0f, 3.0f);
    add_float(I::PRESSURE, &mPressure, 0.01f, 3.0f, 0.9f);
    add_float(I::STEP, &mStep, 1.0f, 100.0f, 1.0f);
    add_float(I::ADD_WATER, &mAddWater, 0.0f, 2.0f, 1.0f);
    mParameters.AddParameter(I::BLENDING_MODE, new ParameterEnumTarget<ColorMixMode::Enum>(
                                                   &mBlendingMode, I::BLENDING_MODE, parameter_id_name(I::BLENDING_MODE),
                                                   ColorMixMode::NORMAL));
    mCursorSize = mSize;
    mKeepLayerWet = false;
    mParameters.AddParameter(I::KEEP_LAYER_WET,
                             new ParameterBool(&mKeepLayerWet, I::KEEP_LAYER_WET, parameter_id_name(I::KEEP_LAYER_WET), false));
}

BrushAquarelleEraser::~BrushAquarelleEraser()
{
    mSnapshot.Clear();
    mParameters.Clear();
}

void BrushAquarelleEraser::Draw()
{
    if (mpEngine)
        mpEngine->Draw(mDab.x, mDab.y, *mpPosBuffer, mOpacity, mSize);
}

void BrushAquarelleEraser::UpdateParams()
{
    namespace I = BrushAquarelleEraserParameterIds;
    bool footprint = false;
    for (Ids id : {I::SIZE, I::OPACITY, I::PRESSURE, I::HARDNESS}) {
        if (mParameters.GetFloat(id)->Changed()) {
            footprint = true;
            break;
        }
    }
    mParameters.UpdateTargetVars();
    if (footprint)
        RebuildFootprint();
}

ParameterFloat* BrushAquarelleEraser::GetBrushSizeParam()
{
    return mParameters.GetFloat(BrushAquarelleEraserParameterIds::SIZE);
}

ParameterFloat* BrushAquarelleEraser::GetHardnessParam()
{
    return mParameters.GetFloat(BrushAquarelleEraserParameterIds::HARDNESS);
}

void BrushAquarelleEraser::SnapshotParameters()
{
    mSnapshot.Clear();
    // Clones without listeners, under both registries' locks.
    mSnapshot.SetValuesFrom(&mParameters);
}
