#include "common/painter/tools/brush_tindra.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/tindra_raster.h"
#include "debug/statistics_bunch.h"
#include "parameters/parameter_id_name.h"
#include "parameters/singleton.h"

namespace {

using Ids = BrushTindraParameterIds::Enum;
using StringsIds = StringsParameterIds::Enum;
using Mode = StringsMouseFollowMode::Enum;

// What the centroid and head modes start with besides the defaults.
struct TindraModeNumber
{
    StringsIds id;
    float value;
};

TindraModeNumber const kCentroidStrings[] = {
    {StringsIds::PART_NUM, 50},  {StringsIds::NORM_LEN, 2.5f}, {StringsIds::VEL_INF, 0.05f},
    {StringsIds::SLOW_1, 0.4f},  {StringsIds::MASS_1, 75},     {StringsIds::MASS_2, 0.001f},
    {StringsIds::DIST_Z, 90},    {StringsIds::RANDD, 100},
};

TindraModeNumber const kHeadStrings[] = {
    {StringsIds::PART_NUM, 20}, {StringsIds::SLOW_1, 0.93f}, {StringsIds::MASS_1, 0},
    {StringsIds::MASS_2, 0},    {StringsIds::DIST_Z, 300},   {StringsIds::RANDD, 0},
};

void set_strings_number(Parameters<StringsIds>& set, TindraModeNumber const& entry)
{
    if (entry.id == StringsIds::PART_NUM)
        set.GetInt(entry.id)->SetOutputValue(int(entry.value));
    else
        set.GetFloat(entry.id)->SetOutputValue(entry.value);
}

BoundingBox<float> empty_cursor_box()
{
    return BoundingBox<float>(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
}

} // namespace

BrushTindra::BrushTindra(Mouse const* mouse, int width, int height, Palette* palette, LayerManager* layerManager)
    : Brush(ToolId::TINDRA, mouse, width, height)
    , mStrings(mouse)
    , mpPalette(palette)
    , mpLayerManager(layerManager)
{
    mStrings.ResetToMouse();

    Parameters<Ids>& p = mParameters;
    auto const flag = [&](Ids id, bool* target, bool value) {
        p.AddParameter(id, new ParameterBool(target, id, parameter_id_name(id), value));
    };
    auto const whole = [&](Ids id, int* target, int min, int max, int value) {
        p.AddParameter(id, new ParameterInt(target, id, parameter_id_name(id), min, max, value));
    };
    auto const real = [&](Ids id, float* target, float min, float max, float value) {
        p.AddParameter(id, new ParameterFloat(target, id, parameter_id_name(id), min, max, value));
    };
    // The ranges map one to one onto what the user interface shows.
    flag(Ids::DO_FILL, &mDoFill, true);
    real(Ids::FADE, &mFade, 0.0f, 10.0f, 1.0f);
    whole(Ids::DETAIL, &mDetail, 1, 4, 1);
    real(Ids::OPACITY, &mOpacity, 0.0f, 1.0f, 0.3f);
    flag(Ids::USE_SPLINES, &mUseSplines, true);
    whole(Ids::STEP, &mStep, 1, 20, 1);
    flag(Ids::USE_ANTI_ALIASING, &mUseAntiAliasing, true);
    p.AddParameter(Ids::BLENDING_MODE,
                   new ParameterEnumTarget<ImageOneFrameMixMode::Enum>(&mBlendingMode, Ids::BLENDING_MODE,
                                                                       parameter_id_name(Ids::BLENDING_MODE),
                                                                       ImageOneFrameMixMode::NORMAL));
    flag(Ids::DRAW_STRINGS, &mDrawStrings, false);
    flag(Ids::DO_FILL_POLYGONS, &mDoFillPolygons, false);
    whole(Ids::FILL_POLYGONS_DETAIL, &mFillPolygonsDetail, 1, 10, 1);

    for (Mode mode : {StringsMouseFollowMode::FREE, StringsMouseFollowMode::CENTROID, StringsMouseFollowMode::HEAD})
        CreateModeParameterSets(mode);
    for (TindraModeNumber const& entry : kCentroidStrings)
        set_strings_number(*mModeStringsParameters[StringsMouseFollowMode::CENTROID], entry);
    mModeParameters[StringsMouseFollowMode::CENTROID]->GetBool(Ids::DO_FILL)->mValue = false;
    for (TindraModeNumber const& entry : kHeadStrings)
        set_strings_number(*mModeStringsParameters[StringsMouseFollowMode::HEAD], entry);
    mModeParameters[StringsMouseFollowMode::HEAD]->GetInt(Ids::DETAIL)->SetOutputValue(2);

    mCursor.mPoints.reserve(2 * StringVec::CAPACITY);
    mCursor.mColors.reserve(4 * StringVec::CAPACITY);

    ParameterEnum* const live = mStrings.mStringsParameters.GetEnum(StringsIds::MOUSE_FOLLOW_MODE);
    mLastMouseFollowMode = live->mValue;
    // A change posted from another thread may arrive after the brush is gone.
    OwnerAlive<BrushTindra>::Handle const alive = mAlive.GetHandle();
    live->mOnChangeCallbacks.Add(
        "", thread(),
        [alive](Parameter*) {
            if (BrushTindra* const brush = alive.Get())
                brush->OnMouseFollowModeChanged();
        },
        true, live);
}

BrushTindra::~BrushTindra()
{
    mAlive.Release();
}

void BrushTindra::CreateModeParameterSets(Mode mode)
{
    // Clones without the live sets' listeners, bound to the same variables;
    // nobody writes those variables from a copy.
    mModeParameters[mode] = std::make_unique<Parameters<Ids>>(mParameters);
    mModeStringsParameters[mode] = std::make_unique<Parameters<StringsIds>>(mStrings.mStringsParameters);
    mModeStringsParameters[mode]->GetEnum(StringsIds::MOUSE_FOLLOW_MODE)->mValue = int(mode);
}

void BrushTindra::OnMouseFollowModeChanged()
{
    Parameters<StringsIds>& liveStrings = mStrings.mStringsParameters;
    int const mode = liveStrings.GetEnum(StringsIds::MOUSE_FOLLOW_MODE)->mValue;
    int const last = mLastMouseFollowMode;
    if (mode == last)
        return;

    // A mode outside the three has no copies: the live values stay and are
    // what the next switch saves nowhere.
    auto const oldBrush = mModeParameters.find(Mode(last));
    auto const oldStrings = mModeStringsParameters.find(Mode(last));
    if (oldBrush != mModeParameters.end() && oldStrings != mModeStringsParameters.end()) {
        oldBrush->second->CopyValuesFrom(&mParameters);
        oldStrings->second->CopyValuesFrom(&liveStrings);
        oldStrings->second->GetEnum(StringsIds::MOUSE_FOLLOW_MODE)->mValue = last;
    }

    for (Ids const shared : {Ids::BLENDING_MODE, Ids::OPACITY}) {
        Parameter* const value = mParameters.GetParameter(shared);
        for (auto& [copyMode, copy] : mModeParameters) {
            if (Parameter* const target = copy->GetParameter(shared))
                target->CopyValueFrom(value);
        }
    }

    auto const newBrush = mModeParameters.find(Mode(mode));
    auto const newStrings = mModeStringsParameters.find(Mode(mode));
    if (newBrush != mModeParameters.end() && newStrings != mModeStringsParameters.end()) {
        mParameters.CopyValuesFrom(newBrush->second.get());
        liveStrings.CopyValuesFrom(newStrings->second.get());
    }
    mLastMouseFollowMode = mode;
}

float BrushTindra::FadeStepsFor(float fade)
{
    // A fade this short (or not a number, from a file) is no fade: as a step
    // count it would make a table that never reaches 1.
    if (!(double(fade) >= 0.0001))
        return 0.0f;
    double const steps = 10.0 - (double(fade) - 1.0);
    return std::clamp(float(steps), 1.0f, 10.0f);
}

void BrushTindra::UpdateParams()
{
    mParameters.UpdateTargetVars();
    mFadeSteps = FadeStepsFor(mFade);
}

void BrushTindra::StoreStrokeParameters()
{
    // A copy assignment empties the snapshot first, so it ends with exactly
    // the live ids.
    mStrokeParameters = mParameters;
    mStrokeStringsParameters = mStrings.mStringsParameters;
}

void BrushTindra::StartDrawingInternal(AffineTransformMapper const& view)
{
    mFadingOut = false;
    if (mpPalette)
        mpPalette->mGradientTime = 0;
    if (!mPressureOnParameters)
        StoreStrokeParameters();
    WriteFirstVertexColumn(view);
}

void BrushTindra::StopDrawing()
{
    bool const wasDrawing = IsDrawing();
    Brush::StopDrawing();
    // A release without a stroke has nothing to fade out.
    if (!wasDrawing)
        return;
    mDrawing = true;
    mFadingOut = true;
}

void BrushTindra::FadePrerender(float step)
{
    auto const start = std::chrono::steady_clock::now();
    float table[FADE_TABLE_CAPACITY];
    if (mFadeSteps > 0) {
        table[0] = 0.0f;
        int last = 1;
        if (!(step > 0.0f) || !std::isfinite(step)) {
            table[last] = 1.0f;
        } else {
            float s = 0.0f;
            for (; last < FADE_TABLE_CAPACITY; ++last) {
                s += step;
                if (s >= 1.0f) {
                    table[last] = 1.0f;
                    break;
                }
                table[last] = (3.0f - 2.0f * s) * s * s;
                if (table[last] >= 1.0f)
                    break;
            }
            if (last == FADE_TABLE_CAPACITY) {
                last = FADE_TABLE_CAPACITY - 1;
                table[last] = 1.0f;
            }
        }
        mFadeTableLength = last;
    }
    std::chrono::duration<double> const spent = std::chrono::steady_clock::now() - start;
    Singleton<StatisticsBunch>::GetInstance().Add("timer_fade_prerender", float(spent.count()));

    if (mFadeSteps <= 0) {
        mDrawing = !mFadingOut;
        return;
    }
    if (mFadingOut) {
        if (mFadeLevel <= 0) {
            // Nothing is left to fade: a stroke released before its first
            // step would otherwise run until the next press.
            mFadeLevel = 0;
            mFadeIndex = 0;
            mDrawing = false;
            return;
        }
        int const old = mFadeIndex;
        mFadeIndex = old - 1;
        if (old == 1 || mFadeIndex < 0 || mFadeIndex >= mFadeTableLength) {
            mFadeLevel = 0;
            mFadeIndex = 0;
            mDrawing = false;
        } else {
            mFadeLevel = table[mFadeIndex];
        }
        return;
    }
    if (mFadeLevel >= 1)
        return;
    int const old = mFadeIndex;
    if (old >= 0 && old < INT_MAX && old + 1 < mFadeTableLength) {
        mFadeIndex = old + 1;
        mFadeLevel = table[mFadeIndex];
    } else {
        mFadeLevel = 1;
        mFadeIndex = mFadeTableLength;
    }
}

int BrushTindra::ComputeChunkSize(float samples) const
{
    bool const gradient = mpPalette && mpPalette->mUseGradient;
    bool const timed = gradient && mpPalette->mUseGradientTiming;
    int d = timed ? int(samples * 0.1f) : (gradient ? int(samples * 0.05f) : int(samples));
    bool const fading = mFadeSteps > 0 && ((mFadingOut && mFadeLevel > 0) || (!mFadingOut && mFadeLevel < 1));
    if (fading) {
        float const cap = mOpacity > 10 ? samples * 0.05f : samples * 0.1f;
        if (float(d) > cap)
            d = int(cap);
    }
    return d <= 0 ? 1 : d;
}

void BrushTindra::UpdateInternal(AffineTransformMapper const& view)
{
    if (mParamsLockCount == 0)
        UpdateParams();
    mFadeSteps = FadeStepsFor(mFade);
    // A stroke on an editable layer is drawn at its box's scale; a mirrored
    // box scales as much, and a collapsed one would divide lengths by zero.
    if (auto* const editable = mpLayerManager ? dynamic_cast<LayerEditable*>(mpLayerManager->GetCurrentLayer()) : nullptr) {
        if (editable->mpPathBoxEditor) {
            float const scale = std::fabs(editable->mpPathBoxEditor->mScaleX);
            if (std::isfinite(scale) && scale > 0.0f) {
                mStrokeScale = scale;
                mStrings.mStringsScaleRatio = scale;
            }
        }
    }
    Coord2d<float> const position = mpMouse ? mpMouse->mPos : Coord2d<float>(0, 0);
    Coord2d<float> const previous = mpMouse ? mpMouse->mPosPrev : Coord2d<float>(0, 0);
    mStrings.Restart(int(position.x), int(position.y), int(previous.x), int(previous.y));
    if (IsDrawing()) {
        UpdatePaint(view);
        // The step in which the fade-out ended closes the exported stroke.
        if (!mDrawing)
            WriteLastVertexColumn(view);
        if (mDrawStrings)
            DrawStrings(view);
    }
    mStrings.ShiftStates();
}

void BrushTindra::SetPartNum(double value)
{
    mStrings.mStringsParameters.GetInt(StringsIds::PART_NUM)->SetOutputValue(int(value));
}

void BrushTindra::IncreaseBrushSize()
{
    int const now = mStrings.mStringsParameters.GetInt(StringsIds::PART_NUM)->mValue;
    SetPartNum(double(now) * 1.1 + 1.0);
}

void BrushTindra::DecreaseBrushSize()
{
    int const now = mStrings.mStringsParameters.GetInt(StringsIds::PART_NUM)->mValue;
    SetPartNum(double(now) * 0.9090909090909091 - 1.0);
}

BrushCursorShape const* BrushTindra::GenerateCursor(Coord2d<float>, float)
{
    BrushCursorShape& shape = mCursor;
    shape.mCount = 0;
    shape.mBox = empty_cursor_box();
    shape.mPoints.clear();
    shape.mColors.clear();
    // In the head mode particle 0 sits on the pointer and is not drawn.
    int const first = mStrings.mMouseFollowMode == StringsMouseFollowMode::HEAD ? 1 : 0;
    int const used = std::clamp(mStrings.mPartNum, 0, StringVec::CAPACITY);
    int const end = std::min(used + first, StringVec::CAPACITY);
    StringVec const& state = mStrings.mStates[1];
    for (int i = first; i < end; ++i) {
        float const x = float(int(state.x[i]));
        float const y = float(int(state.y[i]));
        shape.mPoints.push_back(x);
        shape.mPoints.push_back(y);
        for (unsigned char byte : {0, 0, 0, 255})
            shape.mColors.push_back(byte);
        shape.mBox.Add(x, y);
        ++shape.mCount;
    }
    return &shape;
}
