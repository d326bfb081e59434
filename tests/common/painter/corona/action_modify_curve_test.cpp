#include "common/painter/corona/action_modify_curve.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

#include "animation/animation_manager.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/painter_rig.h"
#include "parameters/parameter_coord.h"
#include "test_support.h"
#include "undo/action_type.h"

namespace {

AnimationManager& animation()
{
    return *AnimationManager::GetInstance();
}

// A position parameter of its own, its keyframes forgotten afterwards.
struct CurveFixture : ::testing::Test
{
    ~CurveFixture() override { animation().RemoveKeyframes(&mParameter); }

    void Key(int frame, std::vector<float> values) { animation().SetKeyframe(&mParameter, Keyframe(frame, values), false); }

    std::shared_ptr<Keyframe> At(int frame) { return animation().GetKeyframe(&mParameter, frame); }

    // Replaces the keyframe as it is: the flag and handles given.
    void Store(int frame, std::vector<float> values, bool manual, std::vector<float> in, std::vector<float> out)
    {
        Keyframe k(frame, values);
        k.mManualHandles = manual;
        k.mHandleIn = in;
        k.mHandleOut = out;
        animation().StoreKeyframe(&mParameter, k);
    }

    static std::vector<int> Frames(ActionModifyCurve::Curve const& curve)
    {
        std::vector<int> frames;
        for (auto const& k : curve)
            frames.push_back(k->mFrame);
        return frames;
    }

    Coord2d<float> mTarget{0, 0};
    ParameterCoord2f mParameter{&mTarget, CoronaFieldsParameterIds::FIELD_POS, "pos", Coord2d<float>(0, 0)};
};

TEST_F(CurveFixture, ACurveActionForFrameMinusOneListsEveryKeyframeInFrameOrder)
{
    Key(20, {5, 5});
    Key(3, {1, 1});
    Key(9, {2, 2});
    ActionModifyCurve action(nullptr, &mParameter, -1);
    EXPECT_EQ(action.GetType(), ActionType::ACTION_MODIFY_CURVE);
    EXPECT_EQ(action.WorksOnLayerWithId(), -1);
    action.Start();
    EXPECT_EQ(Frames(action.mpRecord->mCurveOld), (std::vector<int>{3, 9, 20}));
    action.Finish();
    EXPECT_FALSE(action.IsValid()); // nothing changed
    Key(30, {6, 6});
    action.Finish();
    EXPECT_EQ(Frames(action.mpRecord->mCurveNew), (std::vector<int>{3, 9, 20, 30}));
    EXPECT_TRUE(action.IsValid());
}

TEST_F(CurveFixture, ValidityNeedsAParameterTwoCapturesAndADifference)
{
    Key(5, {1, 2});
    ActionModifyCurve none(nullptr, &mParameter, 7); // no keyframe there
    none.Start();
    Key(7, {3, 3});
    none.Finish();
    EXPECT_FALSE(none.IsValid());

    ActionModifyCurve unset(nullptr, nullptr, 5);
    unset.Start();
    unset.Finish();
    EXPECT_FALSE(unset.IsValid());

    // Finish twice keeps only the second capture.
    ActionModifyCurve twice(nullptr, &mParameter, 5);
    twice.Start();
    Key(5, {9, 9});
    twice.Finish();
    EXPECT_TRUE(twice.IsValid());
    Key(5, {1, 2});
    twice.Finish();
    EXPECT_FALSE(twice.IsValid());
}

TEST_F(CurveFixture, UndoOfATangentEditRestoresValuesFlagAndTangents)
{
    Key(1, {0, 0});
    Store(10, {10, 10}, true, {8, 9}, {12, 11});
    Key(20, {20, 0});
    ActionModifyCurve action(nullptr, &mParameter, 10);
    action.Start();
    Store(10, {10, 10}, false, {5, 5}, {15, 15});
    action.Finish();
    ASSERT_TRUE(action.IsValid());

    action.Undo();
    std::shared_ptr<Keyframe> const k = At(10);
    EXPECT_EQ(k->mValues, (std::vector<float>{10, 10}));
    EXPECT_TRUE(k->mManualHandles);
    EXPECT_EQ(k->mHandleIn, (std::vector<float>{8, 9}));
    EXPECT_EQ(k->mHandleOut, (std::vector<float>{12, 11}));

    action.Redo();
    EXPECT_FALSE(At(10)->mManualHandles);
}

TEST_F(CurveFixture, UndoOfAPointMoveMovesTheHandlesBackWithThePoint)
{
    Store(10, {10, 10}, true, {8, 9}, {12, 11});
    ActionModifyCurve action(nullptr, &mParameter, 10);
    action.Start();
    Store(10, {13, 14}, true, {11, 13}, {15, 15});
    action.mpRecord->mMovedPoint = true;
    action.Finish();
    // Meanwhile the handles were shaped again around the moved point.
    Store(10, {13, 14}, true, {10, 14}, {16, 14});
    action.Undo();
    std::shared_ptr<Keyframe> const k = At(10);
    EXPECT_EQ(k->mValues, (std::vector<float>{10, 10}));
    EXPECT_EQ(k->mHandleIn, (std::vector<float>{7, 10}));
    EXPECT_EQ(k->mHandleOut, (std::vector<float>{13, 10}));
}

TEST_F(CurveFixture, AResetNeitherRecreatesNorRemovesKeyframes)
{
    Key(1, {0, 0});
    Key(10, {10, 10});
    ActionModifyCurve action(nullptr, &mParameter, -1);
    action.Start();
    Key(10, {11, 11});
    action.Finish();
    animation().RemoveKeyframe(&mParameter, 1);
    Key(40, {4, 4});
    action.Undo();
    EXPECT_EQ(At(1), nullptr);
    ASSERT_NE(At(40), nullptr);
    EXPECT_EQ(At(10)->mValues, (std::vector<float>{10, 10}));
}

// Undo runs on the painter thread and shows the field editor through work
// posted to the GUI thread; the stack may delete the action before that
// work runs.
TEST_F(CurveFixture, WorkACurveActionPostsToTheGuiThreadOutlivesTheAction)
{
    PainterThread headless;
    TestPainter* const painter = headless.painter();
    CoronaFieldEditor editor(nullptr);
    headless.Run([&] { painter->BindEditors(painter->GetEditor(), &editor); });
    Key(5, {1, 1});
    auto action = std::make_unique<ActionModifyCurve>(painter, &mParameter, 5);
    headless.Run([&] { action->Start(); });
    Key(5, {2, 2});
    headless.Run([&] {
        action->Finish();
        action->Undo();
        action.reset();
    });
    EXPECT_FALSE(editor.IsActive());
    EXPECT_EQ(At(5)->mValues, (std::vector<float>{1, 1}));
    ASSERT_TRUE(process_events_until([&] { return editor.IsActive(); }, 2000));
    headless.Run([&] { painter->BindEditors(painter->GetEditor(), nullptr); });
}

} // namespace
