#include "common/painter/corona/action_change_corona_fields.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <thread>
#include <vector>

#include "animation/animation_manager.h"
#include "common/painter/corona/action_keyframes.h"
#include "common/painter/corona/curve_editor.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "corona_fields_rig.h"
#include "undo/action_type.h"
#include "undo/actions.h"

namespace {

namespace Mode = CoronaFieldEditor_SelectionMode;
namespace State = CoronaFieldEditor_EditState;

std::unique_ptr<ActionAddKeyframes> keyframes_of(Parameter* p, int gesture)
{
    auto keys = std::make_unique<ActionAddKeyframes>(nullptr);
    keys->mGestureId = gesture;
    keys->StoreOldKeyframe(p, -1);
    AnimationManager::GetInstance()->SetKeyframeFromParameter(p);
    keys->StoreNewKeyframe(p, -1);
    return keys;
}

TEST(ActionChangeCoronaFields, TypeLayerAndTheEmptyRecord)
{
    FieldsRig rig;
    ActionChangeCoronaFields action(&rig.mPainter);
    EXPECT_EQ(action.GetType(), 20);
    EXPECT_EQ(action.WorksOnLayerWithId(), -1);
    EXPECT_TRUE(action.mOpenForMerging);
    EXPECT_EQ(action.mSnapTypeOld, 5);
    EXPECT_EQ(action.mSnapTypeNew, 5);
    // Started but not finished: not valid, and the stack drops it.
    auto started = std::make_unique<ActionChangeCoronaFields>(&rig.mPainter);
    started->Start();
    rig.Place(0, Coord2d<float>(50, 50), 10, 10, 10);
    EXPECT_FALSE(started->IsValid());
    EXPECT_FALSE(rig.Stack().Add(std::move(started)));
    EXPECT_EQ(rig.Stack().GetCount(), 0);
}

TEST(ActionChangeCoronaFields, WhatCountsAsAChange)
{
    struct Case
    {
        char const* name;
        std::function<void(FieldsRig&)> before, change;
        bool valid;
    };
    auto box = [](FieldsRig& r) {
        r.mpEditor->SetSelectedFields({0, 1});
        r.mpEditor->UpdateBoundingBoxEditor(r.mMouse);
    };
    std::vector<Case> const cases = {
        {"nothing", [](FieldsRig&) {}, [](FieldsRig&) {}, false},
        {"a field value", [](FieldsRig&) {}, [](FieldsRig& r) { r.Place(1, Coord2d<float>(121, 40), 10, 10, 10); },
         true},
        {"the count alone", [](FieldsRig&) {}, [](FieldsRig& r) { r.SetCount(2); }, true},
        {"the selection", [](FieldsRig&) {}, [](FieldsRig& r) { r.mpEditor->SetSelectedFields({2}); }, true},
        {"the selection mode alone", [](FieldsRig& r) { r.mpEditor->SetSelectedFields({2}); },
         [](FieldsRig& r) { r.mpEditor->SetSelectionMode(Mode::MASS); }, true},
        {"a box at both times, same pivot", box, [](FieldsRig&) {}, false},
        {"a box at both times, pivot moved", box,
         [](FieldsRig& r) { r.mpEditor->GetBoundingBoxEditor()->mPivot.x += 1; }, true},
        {"a box at the start only", box, [](FieldsRig& r) { r.mpEditor->DeleteBoundingBoxEditor(); }, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FieldsRig rig;
        c.before(rig);
        ActionChangeCoronaFields action(&rig.mPainter);
        action.Start();
        c.change(rig);
        action.Finish();
        EXPECT_EQ(action.IsValid(), c.valid);
    }
}

TEST(ActionChangeCoronaFields, TheSameIndicesInAnotherOrderCountAsADifferentSelection)
{
    FieldsRig rig;
    std::unordered_set<int> a;
    for (int i : {1, 2, 0})
        a.insert(i);
    std::unordered_set<int> b(32);
    for (int i : {2, 0, 1})
        b.insert(i);
    ASSERT_EQ(a, b);
    ASSERT_FALSE(std::equal(a.begin(), a.end(), b.begin())) << "the two sets iterate alike";
    rig.mpEditor->SetSelectedFields(a);
    ActionChangeCoronaFields action(&rig.mPainter);
    action.Start();
    rig.mpEditor->mSelected = b;
    action.Finish();
    EXPECT_TRUE(action.IsValid());
}

TEST(ActionChangeCoronaFields, UndoWritesTheCountBackClampedToTheParametersRange)
{
    struct Case
    {
        int stored, expected;
    };
    for (Case const c : std::vector<Case>{{2, 2}, {0, 0}, {20, 12}, {-3, 0}}) {
        SCOPED_TRACE(c.stored);
        FieldsRig rig;
        ActionChangeCoronaFields action(&rig.mPainter);
        action.Start();
        rig.SetCount(5);
        action.Finish();
        ASSERT_TRUE(action.IsValid());
        action.mCountOld = c.stored;
        action.Undo();
        EXPECT_EQ(rig.mFields.mCount, c.expected);
        action.Redo();
        EXPECT_EQ(rig.mFields.mCount, 5);
    }
}

TEST(ActionChangeCoronaFields, ItTakesInOnlyOneValidKeyframeChangeOfItsOwnEdit)
{
    FieldsRig rig;
    ActionChangeCoronaFields action(&rig.mPainter);
    action.mGestureId = 7;
    ActionChangeCoronaFields other(&rig.mPainter);
    other.mGestureId = 7;
    EXPECT_FALSE(action.IsMergableWith(&other));

    ActionAddKeyframes invalid(nullptr);
    invalid.mGestureId = 7;
    EXPECT_FALSE(action.IsMergableWith(&invalid));

    std::unique_ptr<ActionAddKeyframes> foreign = keyframes_of(rig.PosParameter(2), 8);
    ASSERT_TRUE(foreign->IsValid());
    EXPECT_FALSE(action.IsMergableWith(foreign.get()));

    std::unique_ptr<ActionAddKeyframes> own = keyframes_of(rig.PosParameter(0), 7);
    ASSERT_TRUE(action.IsMergableWith(own.get()));
    action.MergeWith(own.get());
    // The stack deletes the offered action at once; the copy stays.
    own.reset();
    ASSERT_NE(action.mpActionKeyframes, nullptr);
    EXPECT_TRUE(action.mpActionKeyframes->IsValid());
    std::unique_ptr<ActionAddKeyframes> second = keyframes_of(rig.PosParameter(1), 7);
    EXPECT_FALSE(action.IsMergableWith(second.get()));
}

TEST(ActionChangeCoronaFields, GuiThreadWorkOfTheFieldsActionOutlivesTheAction)
{
    // Undo runs on the painter thread: the values are back when it returns,
    // the editor's state only once the GUI thread ran the posted update,
    // which must not read the action the stack deleted meanwhile.
    FieldsRig rig;
    rig.mpEditor->SetSelectedFields({0, 1});
    rig.mpEditor->UpdateBoundingBoxEditor(rig.mMouse);
    auto action = std::make_unique<ActionChangeCoronaFields>(&rig.mPainter);
    action->Start();
    rig.Place(0, Coord2d<float>(70, 70), 10, 10, 10);
    rig.mpEditor->ClearSelection();
    action->Finish();
    ASSERT_TRUE(action->IsValid());

    std::thread painter([&] { action->Undo(); });
    painter.join();
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(40, 40));
    EXPECT_TRUE(rig.mpEditor->GetSelectedFields().empty());
    action.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), (std::unordered_set<int>{0, 1}));
    EXPECT_TRUE(rig.mpEditor->HasBoundingBoxEditor());
}

// The editor's gestures and their undo steps.

TEST(CoronaFieldUndo, OneDragIsOneUndoStepThatAlsoTakesItsKeyframesBack)
{
    FieldsRig rig;
    AnimationManager::GetInstance()->mAutoKeyframe = true;
    AnimationManager::GetInstance()->mAllFields = true;
    AnimationManager::GetInstance()->mCurrentFrame = 4;
    rig.Press(40, 40);
    for (int x = 45; x <= 60; x += 5)
        rig.Move(float(x), 40);
    rig.Release();
    ASSERT_EQ(rig.Pos(0).x, 60);
    ASSERT_EQ(rig.Stack().GetCount(), 1);
    Action* const step = rig.Stack().GetCurrentAction();
    ASSERT_EQ(step->GetType(), 20);
    // Every active field got a keyframe at the current frame.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(rig.PosKey(i), nullptr) << i;
    EXPECT_EQ(rig.PosKey(0)->mValues, (std::vector<float>{60, 40}));

    rig.Stack().Undo();
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(40, 40));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.PosKey(i), nullptr) << i;
    rig.Stack().Redo();
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(60, 40));
    EXPECT_EQ(rig.PosKey(0)->mValues, (std::vector<float>{60, 40}));
}

TEST(CoronaFieldUndo, ACurveDragThatAlsoMovedAFieldIsOneStepHoldingBoth)
{
    FieldsRig rig;
    AnimationManager* const a = AnimationManager::GetInstance();
    a->mAutoKeyframe = true;
    a->mCurrentFrame = 1;
    Parameter* const pos = rig.PosParameter(0);
    a->SetKeyframe(pos, Keyframe(1, {200, 150}), false);
    a->SetKeyframe(pos, Keyframe(30, {260, 150}), false);
    rig.mpEditor->SetSelectedFields({0});
    CurveEditor& curve = *rig.mpEditor->mpCurveEditor;
    Mouse m;
    m.mPos = Coord2d<float>(200, 150);
    rig.mpEditor->BeginFieldsAction();
    ASSERT_TRUE(curve.MousePress(m));
    m.mPos = Coord2d<float>(210, 160);
    curve.MouseMove(m);
    curve.MouseRelease();
    rig.Place(0, Coord2d<float>(210, 160), 10, 10, 10);
    rig.mpEditor->EndFieldsAction();
    ASSERT_EQ(rig.Stack().GetCount(), 1);
    EXPECT_EQ(rig.Stack().GetCurrentAction()->GetType(), ActionType::MULTIACTION);
    rig.Stack().Undo();
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(40, 40));
    EXPECT_EQ(a->GetKeyframe(pos, 1)->mValues, (std::vector<float>{200, 150}));
}

TEST(CoronaFieldUndo, WithAllFieldsOffOnlyTheDraggedFieldIsKeyed)
{
    FieldsRig rig;
    AnimationManager::GetInstance()->mAutoKeyframe = true;
    AnimationManager::GetInstance()->mAllFields = false;
    AnimationManager::GetInstance()->mCurrentFrame = 6;
    rig.Press(120, 40);
    rig.Move(120, 50);
    rig.Release();
    EXPECT_NE(rig.PosKey(1), nullptr);
    EXPECT_EQ(rig.PosKey(0), nullptr);
    EXPECT_EQ(rig.PosKey(2), nullptr);
    EXPECT_EQ(rig.Stack().GetCount(), 1);
}

TEST(CoronaFieldUndo, AnUnchangedClickRecordsNothingAndASelectingClickOneStep)
{
    FieldsRig rig;
    rig.mpEditor->SetSelectedFields({0});
    rig.Click(40, 40); // the selected field again
    EXPECT_EQ(rig.Stack().GetCount(), 0);
    rig.Click(120, 40);
    EXPECT_EQ(rig.Stack().GetCount(), 1);
    rig.Stack().Undo();
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), std::unordered_set<int>{0});
}

TEST(CoronaFieldUndo, UndoOfAMultiSelectionChangeRestoresSelectionBoxEditStateAndOverlay)
{
    FieldsRig rig;
    AnimationManager::GetInstance()->mAutoKeyframe = false;
    rig.mpEditor->SetSelectedFields({0, 1});
    rig.mpEditor->UpdateBoundingBoxEditor(rig.mMouse);
    rig.mpEditor->UpdateEditState();
    ASSERT_EQ(rig.mpEditor->mEditState, State::BOX);
    rig.mpEditor->BeginFieldsAction();
    rig.mpEditor->MoveBy(Coord2d<float>(10, 0));
    rig.mpEditor->mChangedInGesture = false;
    rig.mpEditor->EndFieldsAction();
    ASSERT_EQ(rig.Stack().GetCount(), 1);

    rig.mpEditor->ClearSelection();
    rig.mpEditor->SetActive(false);
    rig.Stack().Undo();
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(40, 40));
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), (std::unordered_set<int>{0, 1}));
    EXPECT_EQ(rig.mpEditor->GetSelectionMode(), Mode::SEVERAL);
    EXPECT_TRUE(rig.mpEditor->HasBoundingBoxEditor());
    EXPECT_EQ(rig.mpEditor->mEditState, State::BOX);
    EXPECT_TRUE(rig.mpEditor->IsActive());
}

TEST(CoronaFieldUndo, AFieldsActionAbsorbsOnlyTheKeyframeActionOfItsOwnGesture)
{
    FieldsRig rig;
    AnimationManager::GetInstance()->mAutoKeyframe = false;
    rig.Press(40, 40);
    rig.Move(50, 40);
    rig.Release();
    ASSERT_EQ(rig.Stack().GetCount(), 1);
    // A later keyframe change of the timeline, with merging opened as a
    // keyframe step does it, stays a step of its own.
    rig.Stack().AllowMergeWithCurrent();
    EXPECT_TRUE(rig.Stack().Add(keyframes_of(rig.PosParameter(2), 0)));
    EXPECT_EQ(rig.Stack().GetCount(), 2);
    rig.Stack().Undo();
    rig.Stack().Undo();
    EXPECT_EQ(rig.PosKey(2), nullptr);
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(40, 40));
}

TEST(CoronaFieldUndo, StepsDoNotNestAndNothingIsRecordedWithoutFields)
{
    FieldsRig rig;
    AnimationManager::GetInstance()->mAutoKeyframe = false;
    rig.mpEditor->BeginFieldsAction();
    rig.Place(0, Coord2d<float>(41, 40), 10, 10, 10);
    rig.mpEditor->BeginFieldsAction();
    rig.Place(0, Coord2d<float>(42, 40), 10, 10, 10);
    rig.mpEditor->EndFieldsAction();
    rig.mpEditor->EndFieldsAction();
    ASSERT_EQ(rig.Stack().GetCount(), 1);
    rig.Stack().Undo();
    EXPECT_EQ(rig.Pos(0), Coord2d<float>(40, 40));

    rig.mpEditor->SetCoronaFields(nullptr);
    rig.mpEditor->BeginFieldsAction();
    rig.mpEditor->EndFieldsAction();
    EXPECT_EQ(rig.mpEditor->mpFieldsAction, nullptr);
    EXPECT_FALSE(rig.mpEditor->RemoveKeyframes(0, true));
    rig.mpEditor->SetCoronaFields(&rig.mFields);
}

TEST(CoronaFieldUndo, RemovingKeyframesReportsWhetherAPositionKeyframeWasThere)
{
    FieldsRig rig;
    AnimationManager* const a = AnimationManager::GetInstance();
    a->mAllFields = true;
    a->mCurrentFrame = 12;
    EXPECT_FALSE(rig.mpEditor->RemoveKeyframes(0, true));
    rig.mpEditor->SetKeyframes();
    ASSERT_NE(rig.PosKey(1), nullptr);
    EXPECT_TRUE(rig.mpEditor->RemoveKeyframes(0, true));
    EXPECT_EQ(rig.PosKey(1), nullptr);
}

TEST(CoronaFieldUndo, TheTimelinesKeyframeStepOverSelectedFramesIsOneStep)
{
    FieldsRig rig;
    AnimationManager* const a = AnimationManager::GetInstance();
    a->mCurrentFrame = 3;
    std::set<int> frames = {3};
    rig.mpEditor->BeginKeyframesAction(&frames);
    rig.mpEditor->AddKeyframe();
    rig.mpEditor->EndKeyframesAction(&frames);
    ASSERT_EQ(rig.Stack().GetCount(), 1);
    EXPECT_EQ(rig.Stack().GetCurrentAction()->GetType(), 24);
    rig.Stack().Undo();
    EXPECT_EQ(rig.PosKey(0), nullptr);
    EXPECT_TRUE(frames.empty());
}

} // namespace
