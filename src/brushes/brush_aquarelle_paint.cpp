#include "brushes/brush_aquarelle_paint.h"

#include <QCoreApplication>
#include <QThread>

#include "brushes/brush_aquarelle_paint_engine.h"
#include "common/painter/images/palette.h"
#include "parameters/parameter_id_name.h"

namespace {

namespace I = BrushAquarellePaintParameterIds;

} // namespace

BrushAquarellePaintInterface::BrushAquarellePaintInterface(ToolId::Enum id, Mouse const* mouse, int width,
                                                           int height, Palette* palette)
    : BrushAquarelle(id, mouse, width, height, palette)
{
}

BrushAquarellePaintInterface::~BrushAquarellePaintInterface()
{
    mSnapshot.Clear();
    mParameters.Clear();
}

void BrushAquarellePaintInterface::AddFloat(I::Enum id, float* target, float min, float max, float value)
{
    *target = value;
    mParameters.AddParameter(id, new ParameterFloat(target, id, parameter_id_name(id), min, max, value));
}

void BrushAquarellePaintInterface::CreateParameters()
{
    AddFloat(I::HARDNESS, &mHardness, 0, 5, 0.5f);
    AddFloat(I::STEP, &mStep, 1, 100, 1);
    AddFloat(I::FORCE, &mForce, 0, 1, 0);
    AddFloat(I::SPREAD, &mSpread, 0, 1, 0);
    AddFloat(I::SMUDGE, &mSmudge, 0, 1, 1);
    AddFloat(I::SMUDGE_ADD, &mSmudgeAdd, 0, 1, 0);
    AddFloat(I::MIX_RATIO, &mMixRatio, 0, 1, 0.996f);
    AddFloat(I::MID_RATIO, &mMidRatio, 0, 1, 0.5f);
    AddFloat(I::PICK_RATIO, &mPickRatio, 0, 1, 0.001f);
    mParameters.AddParameter(I::BLENDING_MODE, new ParameterEnumTarget<ColorMixMode::Enum>(
                                                   &mBlendingMode, I::BLENDING_MODE, parameter_id_name(I::BLENDING_MODE),
                                                   ColorMixMode::NORMAL));
    CreateDefaultParameters();
    mCursorSize = mSize;
}

void BrushAquarellePaintInterface::AddMediumDefaults(MediumDefaults const& d)
{
    AddFloat(I::SIZE, &mSize, d.sizeMin, d.sizeMax, d.size);
    AddFloat(I::PRESSURE, &mPressure, d.pressureMin, d.pressureMax, d.pressure);
    AddFloat(I::OPACITY, &mOpacity, d.opacityMin, d.opacityMax, d.opacity);
    AddFloat(I::ADD_WATER, &mAddWater, d.addWaterMin, d.addWaterMax, d.addWater);
    if (d.loadingType) {
        mLoadingType = LoadingType::NORMAL;
        mParameters.AddParameter(I::LOADING_TYPE,
                                 new ParameterEnumTarget<LoadingType::Enum>(
                                     &mLoadingType, I::LOADING_TYPE, parameter_id_name(I::LOADING_TYPE), LoadingType::NORMAL));
    }
}

void BrushAquarellePaintInterface::Draw()
{
    if (!mpPaintEngine || !mpPalette)
        return;
    ColorA8P const color = premultiply(mpPalette->mColor);
    mpPaintEngine->Draw(mDab.x, mDab.y, color, *mpPosBuffer, mSize, mFirstDab, mMixRatio, mPickRatio, mOpacity,
                        mAddWater, mForce, mSpread, mLoadingType);
}

void BrushAquarellePaintInterface::UpdateParams()
{
    QCoreApplication* const app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        mCursorSize.store(mParameters.GetFloat(I::SIZE)->mValue);
        return;
    }
    mParameters.UpdateTargetVars();
}

ParameterFloat* BrushAquarellePaintInterface::GetBrushSizeParam()
{
    return mParameters.GetFloat(I::SIZE);
}

ParameterFloat* BrushAquarellePaintInterface::GetHardnessParam()
{
    return mParameters.GetFloat(I::HARDNESS);
}

ParameterEnum* BrushAquarellePaintInterface::GetLoadingTypeParameter()
{
    return mParameters.GetEnum(I::LOADING_TYPE);
}

void BrushAquarellePaintInterface::SnapshotParameters()
{
    mSnapshot.Clear();
    mSnapshot.SetValuesFrom(&mParameters);
}

float BrushAquarellePaintInterface::GetAddWater()
{
    return mParameters.GetFloat(I::ADD_WATER)->mValue;
}

#define VELLORA_PAINT_MEDIUM_DEFINE(Class, Tool, ...)                                                                \
    Class::Class(Mouse const* mouse, int width, int height, Palette* palette)                                        \
        : BrushAquarellePaintInterface(ToolId::Tool, mouse, width, height, palette)                                  \
    {                                                                                                                \
        CreateParameters();                                                                                          \
    }                                                                                                                \
    void Class::CreateDefaultParameters() { AddMediumDefaults(MediumDefaults{__VA_ARGS__}); }

// Size, pressure, opacity and added water (minimum, maximum, default), and
// whether the loading type can be chosen.
VELLORA_PAINT_MEDIUM_DEFINE(BrushAquarellePaintWatercolor, AQUARELLE_PAINT_WATERCOLOR, 2, 75, 30.5f, 0.15f, 0.5f,
                            0.395f, 0.05f, 0.5f, 0.41f, 0, 30, 11.9f, true)
VELLORA_PAINT_MEDIUM_DEFINE(BrushAquarellePaintAcrylic, AQUARELLE_PAINT_ACRYLIC, 2, 75, 30.5f, 0.4f, 0.8f, 0.7f,
                            0.05f, 1, 0.9f, 0, 0.5f, 0, true)
VELLORA_PAINT_MEDIUM_DEFINE(BrushAquarellePaintInk, AQUARELLE_PAINT_INK, 1.5f, 10, 3.6f, 0.15f, 0.5f, 0.5f, 0.1f, 1,
                            1, 0, 0.5f, 0.3f, false)
VELLORA_PAINT_MEDIUM_DEFINE(BrushAquarellePaintPencil, AQUARELLE_PAINT_PENCIL, 1.5f, 10, 2.3f, 0.05f, 0.3f, 0.175f,
                            0.01f, 1, 0.5f, 0, 0, 0, false)
VELLORA_PAINT_MEDIUM_DEFINE(BrushAquarellePaintPastel, AQUARELLE_PAINT_PASTEL, 2, 75, 23.5f, 0.1f, 0.8f, 0.375f,
                            0.01f, 1, 0.39f, 0, 0, 0, false)
VELLORA_PAINT_MEDIUM_DEFINE(BrushAquarellePaintMarker, AQUARELLE_PAINT_MARKER, 2, 75, 20, 0.01f, 0.05f, 0.032f, 0.01f,
                            1, 0.3f, 0, 0, 0, false)
VELLORA_PAINT_MEDIUM_DEFINE(BrushAquarellePaintAirbrush, AQUARELLE_PAINT_AIRBRUSH, 2, 150, 75.5f, 0.05f, 1.2f, 0.62f,
                            0.01f, 1, 0.35f, 0, 1, 0, false)
