#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "aquarelle_rig.h"
#include "settings/settings.h"

namespace {

// An eraser engine that records its dabs instead of erasing.
class DabRecorder : public BrushAquarelleEraserEngine
{
public:
    using BrushAquarelleEraserEngine::BrushAquarelleEraserEngine;

    void Draw(int x, int y, MousePosBuffer const&, float, float size) override
    {
        mDabs.emplace_back(x, y);
        mSizes.push_back(size);
    }

    std::vector<Coord2d<int>> mDabs;
    std::vector<float> mSizes;
};

void set_lazy_mouse(int strength)
{
    Settings settings;
    settings.BeginGroup("tools");
    settings.setValue("lazy_mouse_strength", strength);
    settings.endGroup();
}

// The rig's eraser drawing through a recorder.
struct StrokeRig
{
    AquarelleRig rig;
    DabRecorder recorder;
    AffineTransformMapper view;

    explicit StrokeRig(Family f) : rig(f, 200, 150), recorder(rig.fluid.get(), rig.prerend.get())
    {
        rig.eraser->mpEngine = &recorder;
        recorder.mpBrush = rig.eraser.get();
    }

    BrushAquarelleEraser& Brush() { return *rig.eraser; }

    void Press(float x, float y)
    {
        rig.mouse.Move(Coord2d<float>(x, y));
        rig.mouse.mPosPress = rig.mouse.mPos;
        rig.mouse.mTimePress = rig.mouse.mTimeMove;
        Brush().StartDrawing();
        Brush().StartDrawingInternal(view);
    }
    void MoveAndStep(float x, float y)
    {
        rig.mouse.Move(Coord2d<float>(x, y));
        Brush().Update(view);
    }
};

} // namespace

TEST(StrokeStep, LazyMousePullsTheNewPointTowardTheNewest)
{
    struct Row
    {
        int strength;
        float x;
    };
    Row const rows[] = {{1, 20}, {2, 15}, {0, 30}, {-3, 30}};
    for (Row const& r : rows) {
        SCOPED_TRACE(r.strength);
        set_lazy_mouse(r.strength);
        StrokeRig s(Family::Plain);
        // Idle: the buffer follows the pointer, nothing is drawn.
        s.MoveAndStep(30, 0);
        EXPECT_FLOAT_EQ((*s.Brush().mpPosBuffer)[3].x, r.x);
        EXPECT_FLOAT_EQ((*s.Brush().mpPosBuffer)[3].y, 0);
        EXPECT_TRUE(s.recorder.mDabs.empty());
    }
    set_lazy_mouse(1);
}

TEST(StrokeStep, TheLazyMouseStrengthIsTakenAtThePressAndKeptForTheWholeStroke)
{
    // Strength 2 pulls the new point halfway toward the newest buffer point;
    // 0 follows the pointer.
    set_lazy_mouse(2);
    StrokeRig s(Family::Plain);
    s.Press(20, 50);
    s.Brush().Update(s.view);
    set_lazy_mouse(0);
    s.MoveAndStep(40, 50);
    EXPECT_FLOAT_EQ((*s.Brush().mpPosBuffer)[3].x, 30);
    s.Brush().StopDrawing();
    s.Brush().StopFinishTimer();

    // The next stroke takes the value stored in between.
    s.Press(20, 50);
    s.Brush().Update(s.view);
    s.MoveAndStep(40, 50);
    EXPECT_FLOAT_EQ((*s.Brush().mpPosBuffer)[3].x, 40);
    s.Brush().StopFinishTimer();
    set_lazy_mouse(1);
}

TEST(StrokeStep, FirstStepGivesExactlyOneDabAtThePressPoint)
{
    for (Family f : {Family::Plain, Family::Second}) {
        for (float size : {30.5f, 4.0f}) {
            SCOPED_TRACE(std::string(family_name(f)) + " size " + std::to_string(size));
            StrokeRig s(f);
            s.Brush().mParameters.GetFloat(BrushAquarelleEraserParameterIds::SIZE)->SetOutputValue(size);
            s.Press(40.25f, 30.25f);
            s.Brush().Update(s.view);
            ASSERT_EQ(s.recorder.mDabs.size(), 1u);
            // Small brushes jitter the dab by less than half a cell before truncation.
            EXPECT_EQ(s.recorder.mDabs[0].x, 40 + s.rig.L());
            EXPECT_EQ(s.recorder.mDabs[0].y, 30 + s.rig.T());
            EXPECT_EQ(s.recorder.mSizes[0], size);
            EXPECT_FALSE(s.Brush().Stroke().mFirstStep);
            EXPECT_FALSE(s.Brush().mFirstDab);
            EXPECT_FLOAT_EQ(s.Brush().Stroke().mLastPressure, 0.25f);
            s.Brush().StopFinishTimer();
        }
    }
}

TEST(StrokeStep, DabsAreSpacedByATenthOfTheSizeAlongTheCurve)
{
    StrokeRig s(Family::Second);
    s.Brush().mParameters.GetFloat(BrushAquarelleEraserParameterIds::SIZE)->SetOutputValue(20.0f);
    s.Press(20, 50);
    s.Brush().Update(s.view);
    for (int i = 1; i <= 12; ++i)
        s.MoveAndStep(20.0f + 8.0f * i, 50);
    ASSERT_GT(s.recorder.mDabs.size(), 10u);
    // Spacing 2 along a straight line: consecutive dabs 2 cells apart (the
    // truncation of the samples may make one 1 or 3).
    for (std::size_t i = 1; i < s.recorder.mDabs.size(); ++i) {
        EXPECT_EQ(s.recorder.mDabs[i].y, 50 + s.rig.T());
        int const step = s.recorder.mDabs[i].x - s.recorder.mDabs[i - 1].x;
        EXPECT_GE(step, 1);
        EXPECT_LE(step, 3);
    }
    // The stroke trails the pointer by two buffer points.
    EXPECT_LE(s.recorder.mDabs.back().x, int(20.0f + 8.0f * 12) + s.rig.L());
    s.Brush().StopFinishTimer();
}

TEST(StrokeStep, MousePressureClimbsTowardItsTarget)
{
    StrokeRig s(Family::Plain);
    s.Press(50, 50);
    s.Brush().Update(s.view);
    EXPECT_FLOAT_EQ(s.Brush().Stroke().mLastPressure, 0.25f);
    std::vector<float> seen;
    for (int i = 1; i <= 3; ++i) {
        s.MoveAndStep(50.0f + i, 50);
        seen.push_back(s.Brush().Stroke().mLastPressure);
    }
    EXPECT_FLOAT_EQ(seen[0], 0.5f);
    EXPECT_FLOAT_EQ(seen[1], 0.75f);
    EXPECT_FLOAT_EQ(seen[2], 1.0f);
    s.Brush().StopFinishTimer();
}

TEST(StrokeStep, HeldPressStartsAtPressureThree)
{
    StrokeRig s(Family::Plain);
    s.Press(50, 50);
    s.rig.mouse.mTimePress -= std::chrono::milliseconds(200);
    s.Brush().Update(s.view);
    EXPECT_FLOAT_EQ(s.Brush().Stroke().mLastPressure, 3.0f);
    s.Brush().StopFinishTimer();
}

TEST(StrokeStep, AClickGetsOneMoreStepThatDrawsEverySampleAtPressureThree)
{
    StrokeRig s(Family::Plain);
    s.Press(50, 50);
    s.Brush().Update(s.view);
    ASSERT_EQ(s.recorder.mDabs.size(), 1u);
    s.Brush().StopDrawing();
    EXPECT_TRUE(s.Brush().Stroke().mClick);
    EXPECT_TRUE(s.Brush().IsDrawing());
    s.rig.mouse.Move(Coord2d<float>(50, 50));
    s.Brush().Update(s.view);
    EXPECT_EQ(s.recorder.mDabs.size(), 2u);
    EXPECT_FLOAT_EQ(s.Brush().Stroke().mLastPressure, 3.0f);
    EXPECT_FALSE(s.Brush().IsDrawing());
    EXPECT_FALSE(s.Brush().Stroke().mClick);
    s.Brush().StopFinishTimer();
}

TEST(StrokeStep, EraserDabGrowsTheDirtyBoxAndMarksThePlainEngineBoxes)
{
    AquarelleRig rig(Family::Plain, 200, 150);
    AffineTransformMapper view;
    rig.mouse.Move(Coord2d<float>(100, 80));
    rig.eraser->StartDrawing();
    rig.eraser->StartDrawingInternal(view);
    rig.eraser->Update(view);
    // Size 30.5: the dab reaches 30 cells around (100, 80), one more in the dirty box.
    EXPECT_EQ(rig.eraser->mChangedBox, BoundingBox<int>(69, 49, 131, 111));
    BoundingBox<int> const pending = rig.fluid->GetUpdateBBox();
    EXPECT_EQ(pending, BoundingBox<int>(74, 54, 134, 114));
    for (int e : rig.fluid->mDabExtents)
        EXPECT_EQ(e, 0);
    rig.eraser->StopFinishTimer();
}
