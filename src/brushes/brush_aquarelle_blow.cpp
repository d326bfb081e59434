#include "brushes/brush_aquarelle_blow.h"

#include "brushes/brush_aquarelle_blow_engine.h"
#include "brushes/brush_aquarelle_parameters.h"

namespace I = BrushAquarelleBlowParameterIds;

BrushAquarelleBlow::BrushAquarelleBlow(Mouse const* mouse, int width, int height, Palette* palette)
    : BrushAquarelle(ToolId::AQUARELLE_BLOW, mouse, width, height, palette)
{
    add_float_parameter(mParameters, I::SIZE, &mSize, 2.0f, 100.0f, 30.5f);
    add_float_parameter(mParameters, I::OPACITY, &mOpacity, 0.0f, 1.0f, 0.8f);
    add_float_parameter(mParameters, I::HARDNESS, &mHardness, 0.0f, 5.0f, 3.0f);
    add_float_parameter(mParameters, I::PRESSURE, &mPressure, 0.3f, 2.0f, 0.7f);
    add_float_parameter(mParameters, I::STEP, &mStep, 1.0f, 100.0f, 1.0f);
    add_float_parameter(mParameters, I::STRENGTH, &mStrength, 0.0f, 1.0f, 0.025f);
    add_float_parameter(mParameters, I::MAX_LIMIT, &mMaxLimit, 0.0f, 1.0f, 0.7f);
    add_float_parameter(mParameters, I::SMUDGE, &mSmudge, 0.0f, 1.0f, 0.0f);
    mCursorSize = mSize;
}

BrushAquarelleBlow::~BrushAquarelleBlow()
{
    mSnapshot.Clear();
    mParameters.Clear();
}

void BrushAquarelleBlow::Draw()
{
    if (mpEngine)
        mpEngine->Draw(mDab.x, mDab.y, mPrevDab.x, mPrevDab.y, *mpPosBuffer, mStrength, mSize);
}

BoundingBox<int> BrushAquarelleBlow::DrawCursor(QPainter* painter, Coord2d<float> position,
                                                AffineTransformMapper const& view, Image const* background,
                                                int outsideColor)
{
    return BrushAquarelle::DrawCursor(painter, position, view, background, outsideColor);
}

void BrushAquarelleBlow::UpdateParams()
{
    if (apply_brush_parameters(mParameters))
        RebuildFootprint();
}

ParameterFloat* BrushAquarelleBlow::GetBrushSizeParam()
{
    return mParameters.GetFloat(I::SIZE);
}

ParameterFloat* BrushAquarelleBlow::GetHardnessParam()
{
    return mParameters.GetFloat(I::HARDNESS);
}

void BrushAquarelleBlow::SnapshotParameters()
{
    snapshot_brush_parameters(mSnapshot, mParameters);
}
