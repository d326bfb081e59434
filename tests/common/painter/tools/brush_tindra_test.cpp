#include <gtest/gtest.h>

#include "common/painter/tools/brush_tindra.h"

#include <cmath>
#include <vector>

#include "common/painter/editors/affine_transform.h"

namespace {

// Every id of the table is registered under its name and type, and the
// variables already hold the values.
template <class Ids>
void expect_registry_follows_table(Parameters<Ids>& registry)
{
    ParameterIdTable const table = parameter_id_table(Ids());
    EXPECT_EQ(registry.Count(), table.size());
    for (ParameterIdInfo const& row : table) {
        SCOPED_TRACE(row.mName);
        Parameter* const parameter = registry.GetParameter(Ids(row.mValue));
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->mName, row.mName);
        EXPECT_EQ(parameter->mType, row.mType);
        EXPECT_EQ(parameter->mId, row.mValue);
        EXPECT_FALSE(parameter->Changed());
    }
}

} // namespace

TEST(BrushTindra, RegistriesHoldEveryIdWithItsNameAndType)
{
    BrushTindra brush;
    expect_registry_follows_table(brush.mParameters);
    expect_registry_follows_table(brush.mStrings.mStringsParameters);
}

TEST(BrushTindra, RangesAndDefaultsReachTheVariables)
{
    BrushTindra brush;
    using B = BrushTindraParameterIds::Enum;
    using S = StringsParameterIds::Enum;
    Parameters<S>& strings = brush.mStrings.mStringsParameters;

    // Clamped to the ranges, written through to the variables.
    brush.mParameters.GetInt(B::STEP)->SetOutputValue(99);
    brush.mParameters.GetInt(B::DETAIL)->SetOutputValue(0);
    brush.mParameters.GetFloat(B::OPACITY)->SetOutputValue(2.0f);
    strings.GetInt(S::PART_NUM)->SetOutputValue(301);
    brush.mParameters.UpdateTargetVars();
    strings.UpdateTargetVars();
    EXPECT_EQ(brush.mStep, 20);
    EXPECT_EQ(brush.mDetail, 1);
    EXPECT_EQ(brush.mOpacity, 1.0f);
    EXPECT_EQ(brush.mStrings.mPartNum, 300);

    // The two ranges given larger bound first run backwards: the low end of
    // the user-interface scale is the larger value.
    for (S id : {S::VEL_INF, S::DIST_Z}) {
        ParameterFloat* const p = strings.GetFloat(id);
        EXPECT_GT(p->mpRangeMap->mInFrom, p->mpRangeMap->mInTo) << p->mName;
        p->SetInputValue(0.0f, 0.0f, 1.0f);
        EXPECT_EQ(p->mValue, p->mpRangeMap->mOutFrom) << p->mName;
    }
    EXPECT_EQ(strings.GetFloat(S::VEL_INF)->mValue, 1.0f);
    EXPECT_EQ(strings.GetFloat(S::DIST_Z)->mValue, 300.0f);
}

namespace {

using B = BrushTindraParameterIds::Enum;
using S = StringsParameterIds::Enum;

void set_mode(BrushTindra& brush, StringsMouseFollowMode::Enum mode)
{
    ParameterEnum* const p = brush.mStrings.mStringsParameters.GetEnum(S::MOUSE_FOLLOW_MODE);
    p->mValue = int(mode);
    p->OnChange();
}

float strings_value(BrushTindra& brush, S id)
{
    Parameters<S>& p = brush.mStrings.mStringsParameters;
    return id == S::PART_NUM ? float(p.GetInt(id)->mValue) : p.GetFloat(id)->mValue;
}

// A brush following a pointer, stepped as the painter steps it.
struct TindraRig
{
    TindraRig()
        : brush(&mouse, 64, 64)
    {
    }

    void Tick() { brush.Update(AffineTransformMapper()); }
    void Press()
    {
        brush.StartDrawing();
        brush.StartDrawingInternal(AffineTransformMapper());
    }
    void SetFade(float fade) { brush.mParameters.GetFloat(B::FADE)->SetOutputValue(fade); }
    // Ticks until the stroke ends, at most limit; the number taken.
    int TicksToEnd(int limit)
    {
        int ticks = 0;
        while (brush.IsDrawing() && ticks < limit) {
            Tick();
            ++ticks;
        }
        return ticks;
    }

    Mouse mouse;
    BrushTindra brush;
};

} // namespace

TEST(BrushTindra, EachFollowModeLoadsItsOwnValuesAndGivesTheUsersBack)
{
    BrushTindra brush;
    Parameters<S>& strings = brush.mStrings.mStringsParameters;
    Parameters<B>& own = brush.mParameters;

    // The user's mode-0 values, two of them shared by every mode.
    strings.GetInt(S::PART_NUM)->SetOutputValue(77);
    strings.GetFloat(S::MASS_1)->SetOutputValue(120.0f);
    own.GetFloat(B::FADE)->SetOutputValue(3.0f);
    own.GetFloat(B::OPACITY)->SetOutputValue(0.5f);
    own.GetEnum(B::BLENDING_MODE)->mValue = ImageOneFrameMixMode::ADDITIVE;

    struct Expected
    {
        S id;
        float value;
    };
    set_mode(brush, StringsMouseFollowMode::CENTROID);
    for (Expected const& e : {Expected{S::PART_NUM, 50},
                              Expected{S::NORM_LEN, 2.5f},
                              Expected{S::VEL_INF, 0.05f},
                              Expected{S::SLOW_1, 0.4f},
                              Expected{S::MASS_1, 75},
                              Expected{S::MASS_2, 0.001f},
                              Expected{S::DIST_Z, 90},
                              Expected{S::RANDD, 100}})
        EXPECT_FLOAT_EQ(strings_value(brush, e.id), e.value) << e.id;
    EXPECT_FALSE(own.GetBool(B::DO_FILL)->mValue);
    EXPECT_EQ(own.GetFloat(B::FADE)->mValue, 1.0f);
    EXPECT_EQ(own.GetFloat(B::OPACITY)->mValue, 0.5f);
    EXPECT_EQ(own.GetEnum(B::BLENDING_MODE)->mValue, ImageOneFrameMixMode::ADDITIVE);
    EXPECT_EQ(strings.GetEnum(S::MOUSE_FOLLOW_MODE)->mValue, StringsMouseFollowMode::CENTROID);
    for (StringVec const& state : brush.mStrings.mStates)
        EXPECT_EQ(state.mCount, 50);

    // Edits in mode 1: the shared two follow into mode 0, DETAIL stays here.
    own.GetInt(B::DETAIL)->SetOutputValue(3);
    own.GetFloat(B::OPACITY)->SetOutputValue(0.7f);
    own.GetEnum(B::BLENDING_MODE)->mValue = ImageOneFrameMixMode::DARKEN;

    set_mode(brush, StringsMouseFollowMode::FREE);
    EXPECT_EQ(strings.GetInt(S::PART_NUM)->mValue, 77);
    EXPECT_EQ(strings.GetFloat(S::MASS_1)->mValue, 120.0f);
    EXPECT_FLOAT_EQ(strings.GetFloat(S::NORM_LEN)->mValue, 1.0f);
    EXPECT_TRUE(own.GetBool(B::DO_FILL)->mValue);
    EXPECT_EQ(own.GetFloat(B::FADE)->mValue, 3.0f);
    EXPECT_EQ(own.GetInt(B::DETAIL)->mValue, 1);
    EXPECT_EQ(own.GetFloat(B::OPACITY)->mValue, 0.7f);
    EXPECT_EQ(own.GetEnum(B::BLENDING_MODE)->mValue, ImageOneFrameMixMode::DARKEN);

    // Mode 2; a mass increment of 0 is held at its range's minimum.
    set_mode(brush, StringsMouseFollowMode::HEAD);
    for (Expected const& e : {Expected{S::PART_NUM, 20},
                              Expected{S::SLOW_1, 0.93f},
                              Expected{S::MASS_1, 0},
                              Expected{S::MASS_2, 0.001f},
                              Expected{S::DIST_Z, 300},
                              Expected{S::RANDD, 0}})
        EXPECT_FLOAT_EQ(strings_value(brush, e.id), e.value) << e.id;
    EXPECT_EQ(own.GetInt(B::DETAIL)->mValue, 2);
    EXPECT_TRUE(own.GetBool(B::DO_FILL)->mValue);

    set_mode(brush, StringsMouseFollowMode::CENTROID);
    EXPECT_EQ(own.GetInt(B::DETAIL)->mValue, 3);
    EXPECT_EQ(strings.GetInt(S::PART_NUM)->mValue, 50);
    EXPECT_EQ(own.GetFloat(B::OPACITY)->mValue, 0.7f);

    // The mode it already has: the live edit stays.
    strings.GetInt(S::PART_NUM)->SetOutputValue(33);
    set_mode(brush, StringsMouseFollowMode::CENTROID);
    EXPECT_EQ(strings.GetInt(S::PART_NUM)->mValue, 33);

    // The per-mode copies hear nothing and keep their own mode.
    for (auto const& [mode, copy] : brush.mModeStringsParameters)
        EXPECT_EQ(copy->GetEnum(S::MOUSE_FOLLOW_MODE)->mValue, int(mode));
}

TEST(BrushTindra, FadeGivesTheStepCountAndTooShortAFadeIsNone)
{
    struct Case
    {
        float fade;
        float steps;
    } const cases[] = {{1, 10}, {10, 1}, {0, 0}, {5.5f, 5.5f}, {0.5f, 10}, {0.00005f, 0}, {0.0002f, 10}};
    for (Case const& c : cases) {
        BrushTindra brush;
        brush.mParameters.GetFloat(B::FADE)->SetOutputValue(c.fade);
        brush.UpdateParams();
        EXPECT_EQ(brush.mFadeSteps, c.steps) << c.fade;
    }
    EXPECT_EQ(BrushTindra::FadeStepsFor(std::nanf("")), 0.0f);
    EXPECT_EQ(BrushTindra::FadeStepsFor(-3.0f), 0.0f);
}

TEST(BrushTindra, FadeTablesRiseBySmoothstepToExactlyOne)
{
    struct Case
    {
        float step;
        std::vector<float> levels;
    } const cases[] = {
        {0.2f, {0.104f, 0.352f, 0.648f, 0.896f, 1.0f}},
        {0.18f, {0.0855f, 0.2955f, 0.5599f, 0.8087f, 0.972f, 1.0f}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.step);
        BrushTindra brush;
        brush.mFadeSteps = 10;
        brush.StartDrawing();
        for (float level : c.levels) {
            brush.FadePrerender(c.step);
            EXPECT_NEAR(brush.mFadeLevel, level, 0.0001f);
        }
        EXPECT_EQ(brush.mFadeLevel, 1.0f);
        EXPECT_EQ(brush.mFadeTableLength, int(c.levels.size()));
        brush.FadePrerender(c.step);
        EXPECT_EQ(brush.mFadeLevel, 1.0f);

        // Down the same entries after release, then the stroke ends.
        brush.StopDrawing();
        EXPECT_TRUE(brush.IsDrawing());
        for (int i = int(c.levels.size()) - 2; i >= 0; --i) {
            brush.FadePrerender(c.step);
            EXPECT_NEAR(brush.mFadeLevel, c.levels[i], 0.0001f) << i;
            EXPECT_TRUE(brush.IsDrawing());
        }
        brush.FadePrerender(c.step);
        EXPECT_FALSE(brush.IsDrawing());
        EXPECT_EQ(brush.mFadeLevel, 0.0f);
        EXPECT_EQ(brush.mFadeIndex, 0);
    }

    // A step too small to reach 1 inside the table ends it at 1 on the last
    // entry; nothing is written past it.
    for (float step : {1e-7f, 0.0f, -1.0f, std::nanf("")}) {
        BrushTindra brush;
        brush.mFadeSteps = 1;
        brush.StartDrawing();
        brush.FadePrerender(step);
        EXPECT_LT(brush.mFadeTableLength, BrushTindra::FADE_TABLE_CAPACITY) << step;
        EXPECT_GE(brush.mFadeLevel, 0.0f) << step;
        EXPECT_LE(brush.mFadeLevel, 1.0f) << step;
    }
}

TEST(BrushTindra, StrokesEndAfterTheirFadeWhateverTheirLength)
{
    {
        // Press and release before the first tick: nothing to fade out, the
        // stroke ends at the first tick instead of running until the next press.
        TindraRig rig;
        rig.Press();
        rig.brush.StopDrawing();
        EXPECT_TRUE(rig.brush.IsDrawing());
        rig.Tick();
        EXPECT_FALSE(rig.brush.IsDrawing());
        EXPECT_EQ(rig.brush.mFadeLevel, 0.0f);
    }
    {
        // A fade this short is none: the released stroke stops at the next tick.
        TindraRig rig;
        rig.SetFade(0.00005f);
        rig.Press();
        for (int i = 0; i < 3; ++i)
            rig.Tick();
        EXPECT_TRUE(rig.brush.IsDrawing());
        EXPECT_EQ(rig.brush.mFadeSteps, 0.0f);
        rig.brush.StopDrawing();
        EXPECT_EQ(rig.TicksToEnd(100), 1);
    }
    {
        // The longest fade rises over several ticks and falls as long.
        TindraRig rig;
        rig.SetFade(10);
        rig.Press();
        int ticks = 0;
        float level = 0;
        while (rig.brush.mFadeLevel < 1 && ticks < 100) {
            rig.Tick();
            ++ticks;
            EXPECT_GT(rig.brush.mFadeLevel, level);
            level = rig.brush.mFadeLevel;
        }
        EXPECT_GT(ticks, 2);
        rig.brush.StopDrawing();
        EXPECT_EQ(rig.TicksToEnd(100), ticks);
    }
    {
        // A press during the fade-out goes on from the level reached.
        TindraRig rig;
        rig.SetFade(10);
        rig.Press();
        while (rig.brush.mFadeLevel < 1)
            rig.Tick();
        rig.brush.StopDrawing();
        rig.Tick();
        float const level = rig.brush.mFadeLevel;
        int const index = rig.brush.mFadeIndex;
        ASSERT_GT(level, 0.0f);
        ASSERT_LT(level, 1.0f);
        rig.brush.StopDrawingInternal();
        rig.Press();
        rig.brush.FadePrerender(0.02f);
        EXPECT_EQ(rig.brush.mFadeIndex, index + 1);
        EXPECT_GT(rig.brush.mFadeLevel, level);
    }
    {
        // A release without a stroke starts nothing.
        TindraRig rig;
        rig.brush.StopDrawing();
        EXPECT_FALSE(rig.brush.IsDrawing());
    }
}

TEST(BrushTindra, SizeKeysStepTheParticleCountWithinItsRange)
{
    struct Case
    {
        int from;
        bool up;
        int to;
    } const cases[] = {
        {10, true, 12}, {10, false, 8}, {1, false, 1}, {280, true, 300}, {300, true, 300}, {2, false, 1},
    };
    for (Case const& c : cases) {
        BrushTindra brush;
        ParameterInt* const partNum = brush.mStrings.mStringsParameters.GetInt(S::PART_NUM);
        partNum->SetOutputValue(c.from);
        if (c.up)
            brush.IncreaseBrushSize();
        else
            brush.DecreaseBrushSize();
        EXPECT_EQ(partNum->mValue, c.to) << c.from << (c.up ? " up" : " down");
        EXPECT_EQ(brush.mStrings.mStates[3].mCount, c.to);
    }
}

TEST(BrushTindra, CursorShowsTheDrawnParticlesOfTheSecondOldestState)
{
    struct Case
    {
        StringsMouseFollowMode::Enum mode;
        int partNum;
        int first;
        int count;
    } const cases[] = {
        {StringsMouseFollowMode::FREE, 3, 0, 3},
        {StringsMouseFollowMode::CENTROID, 3, 0, 3},
        {StringsMouseFollowMode::HEAD, 3, 1, 3},
        {StringsMouseFollowMode::HEAD, 300, 1, 300},
        {StringsMouseFollowMode::FREE, 300, 0, 300},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.partNum);
        BrushTindra brush;
        brush.mStrings.mPartNum = c.partNum;
        brush.mStrings.mMouseFollowMode = c.mode;
        for (int i = 0; i < StringVec::CAPACITY; ++i) {
            brush.mStrings.mStates[1].x[i] = float(i) + 0.75f;
            brush.mStrings.mStates[1].y[i] = -float(i) - 0.75f;
        }
        BrushCursorShape const* const shape = brush.GenerateCursor(Coord2d<float>(5, 5), 2.0f);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->mCount, c.count);
        ASSERT_EQ(shape->mPoints.size(), 2u * c.count);
        ASSERT_EQ(shape->mColors.size(), 4u * c.count);
        for (int k = 0; k < c.count; ++k) {
            EXPECT_EQ(shape->mPoints[2 * k], float(c.first + k));
            EXPECT_EQ(shape->mPoints[2 * k + 1], -float(c.first + k));
            EXPECT_EQ(shape->mColors[4 * k + 3], 255);
            EXPECT_EQ(shape->mColors[4 * k], 0);
        }
        int const last = c.first + c.count - 1;
        EXPECT_LE(last, 300);
        EXPECT_EQ(shape->mBox, BoundingBox<float>(float(c.first), -float(last), float(last), -float(c.first)));
    }
}

TEST(BrushTindra, StrokeSnapshotHoldsExactlyTheLiveIds)
{
    BrushTindra brush;
    bool extra = false;
    brush.mStrokeParameters.AddParameter(B(42), new ParameterBool(&extra, 42, "extra", true));
    brush.mParameters.GetFloat(B::OPACITY)->SetOutputValue(0.8f);
    brush.StoreStrokeParameters();
    EXPECT_EQ(brush.mStrokeParameters.Count(), brush.mParameters.Count());
    EXPECT_FALSE(brush.mStrokeParameters.HasParameter(B(42)));
    EXPECT_TRUE(brush.mStrokeParameters.HasSameValuesAs(&brush.mParameters));
    EXPECT_EQ(brush.mStrokeStringsParameters.Count(), brush.mStrings.mStringsParameters.Count());

    // The snapshot is a copy: later live changes do not reach it.
    brush.mParameters.GetFloat(B::OPACITY)->SetOutputValue(0.1f);
    EXPECT_EQ(brush.mStrokeParameters.GetFloat(B::OPACITY)->mValue, 0.8f);
}
