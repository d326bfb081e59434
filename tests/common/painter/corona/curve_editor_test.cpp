#include "common/painter/corona/curve_editor.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <vector>

#include "animation/animation_manager.h"
#include "common/painter/corona/action_modify_curve.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "corona_editor_rig.h"

namespace {

AnimationManager& curve_model()
{
    return *AnimationManager::GetInstance();
}

// The rig with field 0 selected and keyframes of its position.
struct CurveRig : CoronaEditorRig
{
    CurveRig()
    {
        Place(0, Coord2d<float>(100, 50), 30, 30, 30);
        mpEditor->SetSelectedFields({0});
        mpPosition = mFields.FieldAt(0).mpParameters->GetCoord2f(CoronaIds::FIELD_POS);
    }

    void Key(int frame, float x, float y) { curve_model().SetKeyframe(mpPosition, Keyframe(frame, {x, y}), false); }

    std::shared_ptr<Keyframe> KeyAt(int frame) { return curve_model().GetKeyframe(mpPosition, frame); }

    CurveEditor& Curve() { return *mpEditor->mpCurveEditor; }

    Mouse Pointer(float x, float y) const
    {
        Mouse m;
        m.mPos = Coord2d<float>(x, y);
        return m;
    }

    ParameterCoord2f* mpPosition = nullptr;
};

TEST(CurveEditor, KeysArePickedWithinEightPixelsStrictlyTheLowerFrameFirst)
{
    CurveRig rig;
    rig.Key(10, 60, 70);
    rig.Key(5, 60, 70);
    rig.Key(20, 160, 70);
    struct Case
    {
        float x, y;
        int frame;
    };
    // Hit points: the pointer plus half a pixel.
    std::vector<Case> const cases = {
        {60, 70, 5}, {60 + 7.9f, 70, 5}, {60 + 8, 70, -1}, {60, 70 - 7.9f, 5}, {160, 70 + 7.9f, 20}, {110, 70, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(rig.Curve().HitTest(rig.At(c.x, c.y)), c.frame);
        EXPECT_EQ(rig.Curve().mpGrabbedParameter, c.frame == -1 ? nullptr : rig.mpPosition);
    }
    // Nothing selected: nothing to pick.
    rig.mpEditor->ClearSelection();
    EXPECT_EQ(rig.Curve().HitTest(rig.At(60, 70)), -1);
}

TEST(CurveEditor, APressBesideAKeyAndAZeroMovePutsTheKeyOnThePointer)
{
    CurveRig rig;
    rig.Key(1, 60, 70);
    rig.Key(30, 160, 70);
    std::shared_ptr<Keyframe> const before = rig.KeyAt(30);
    Mouse const m = rig.Pointer(161, 69);
    ASSERT_TRUE(rig.Curve().MousePress(m));
    EXPECT_EQ(rig.Curve().mGrabbedFrame, 30);
    rig.Curve().MouseMove(m);
    std::shared_ptr<Keyframe> const after = rig.KeyAt(30);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->mValues, (std::vector<float>{161, 69}));
    // The handles came along by the same offset.
    ASSERT_EQ(after->mHandleIn.size(), 2u);
    EXPECT_FLOAT_EQ(after->mHandleIn[0] - before->mHandleIn[0], 1);
    EXPECT_FLOAT_EQ(after->mHandleIn[1] - before->mHandleIn[1], -1);
    rig.Curve().MouseRelease();
    EXPECT_EQ(rig.Curve().mGrabbedFrame, -1);
    EXPECT_EQ(rig.Curve().mpGrabbedParameter, nullptr);

    // A press beside every key changes nothing.
    EXPECT_FALSE(rig.Curve().MousePress(rig.Pointer(300, 300)));
    EXPECT_EQ(rig.Curve().mGrabbedFrame, -1);
}

TEST(CurveEditor, WithSnappingAFieldThreeUnitsAwayCapturesTheKeysX)
{
    struct Case
    {
        bool snapping;
        float x;
    };
    for (Case const& c : {Case{false, 101}, Case{true, 104}}) {
        SCOPED_TRACE(c.snapping);
        CurveRig rig;
        rig.Place(1, Coord2d<float>(104, 10), 5, 5, 5);
        rig.mpEditor->SetSnapType(c.snapping ? CoronaFieldEditor_SnapType::FIELDS_AND_GRID
                                             : CoronaFieldEditor_SnapType::NONE);
        rig.Key(1, 100, 50);
        rig.Key(30, 160, 70);
        ASSERT_TRUE(rig.Curve().MousePress(rig.Pointer(100, 50)));
        rig.Curve().MouseMove(rig.Pointer(101, 75));
        EXPECT_FLOAT_EQ(rig.KeyAt(1)->mValues[0], c.x);
        EXPECT_FLOAT_EQ(rig.KeyAt(1)->mValues[1], 75);
        rig.Curve().MouseRelease();
    }
}

TEST(CurveEditor, TakeActionHandsOverTheDragsActionOnce)
{
    CurveRig rig;
    rig.Key(1, 60, 70);
    rig.Key(30, 160, 70);
    EXPECT_EQ(rig.Curve().TakeAction(), nullptr);
    ASSERT_TRUE(rig.Curve().MousePress(rig.Pointer(60, 70)));
    rig.Curve().MouseMove(rig.Pointer(80, 90));
    rig.Curve().MouseRelease();
    std::unique_ptr<ActionModifyCurve> const action = rig.Curve().TakeAction();
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->IsValid());
    EXPECT_TRUE(action->mpRecord->mMovedPoint);
    EXPECT_EQ(action->mpRecord->mCurveOld.front()->mValues, (std::vector<float>{60, 70}));
    EXPECT_EQ(action->mpRecord->mCurveNew.front()->mValues, (std::vector<float>{80, 90}));
    EXPECT_EQ(rig.Curve().TakeAction(), nullptr);
}

TEST(CurveEditor, TheCursorIsElevenOverAKeyOrWhileOneIsGrabbed)
{
    CurveRig rig;
    rig.Key(1, 60, 70);
    rig.Key(30, 160, 70);
    EXPECT_EQ(rig.Curve().GetCursorType(rig.Pointer(60, 70)), 11);
    EXPECT_EQ(rig.Curve().GetCursorType(rig.Pointer(100, 100)), 3);
    ASSERT_TRUE(rig.Curve().MousePress(rig.Pointer(60, 70)));
    EXPECT_EQ(rig.Curve().GetCursorType(rig.Pointer(300, 300)), 11);
    rig.Curve().MouseRelease();
    EXPECT_EQ(rig.Curve().GetCursorType(rig.Pointer(300, 300)), 3);
}

TEST(CurveEditor, CurveModeKeepsTheFirstSelectedFieldAndDropsTheBoxEditor)
{
    CurveRig rig;
    rig.Place(1, Coord2d<float>(100, 90), 5, 5, 5);
    rig.mpEditor->SetSelectedFields({0, 1});
    rig.mpEditor->UpdateBoundingBoxEditor(rig.Pointer(0, 0));
    ASSERT_TRUE(rig.mpEditor->HasBoundingBoxEditor());
    int const first = rig.mpEditor->GetFirstSelectedField();
    rig.Curve().SetCurveMode(true);
    EXPECT_TRUE(rig.Curve().IsCurveMode());
    EXPECT_EQ(rig.mpEditor->GetSelectedFields(), (std::unordered_set<int>{first}));
    EXPECT_FALSE(rig.mpEditor->HasBoundingBoxEditor());
    // In curve mode only centres are hit.
    rig.mpEditor->SetSelectedFields({0});
    rig.Place(0, Coord2d<float>(100, 50), 40, 40, 40);
    EXPECT_EQ(rig.mpEditor->PickAt(rig.At(140, 50)), CoronaFieldEditor::Hit(5, -1));
    rig.Curve().SetCurveMode(false);
    EXPECT_EQ(rig.mpEditor->PickAt(rig.At(140, 50)), CoronaFieldEditor::Hit(3, 0));
}

// The keyframes are the painter thread's: a drag made on the GUI thread
// changes them there, in order, and the field moves there too.
TEST(CurveEditor, CurveEditsRunOnThePainterThreadOnly)
{
    PainterThread headless;
    TestPainter* const painter = headless.painter();
    headless.Run([&] { install_core(*painter, 200, 100); });
    CoronaFields fields;
    {
        ParameterInt* const count = fields.mpParameters->GetInt(CoronaIds::COUNT);
        count->mValue = 1;
        count->OnChange();
    }
    ParameterCoord2f* const position = fields.FieldAt(0).mpParameters->GetCoord2f(CoronaIds::FIELD_POS);
    std::atomic<QThread*> changedOn{nullptr};
    position->mOnChangeCallbacks.Add(CALLBACKS_ANY_THREAD, [&](Parameter*) { changedOn = QThread::currentThread(); });
    curve_model().SetKeyframe(position, Keyframe(1, {60, 70}), false);
    curve_model().SetKeyframe(position, Keyframe(30, {160, 70}), false);
    curve_model().mCurrentFrame = 1;
    CoronaFieldEditor editor(painter);
    editor.SetCoronaFields(&fields);
    editor.SetSelectedFields({0});
    CurveEditor& curve = *editor.mpCurveEditor;

    Mouse m;
    m.mPos = Coord2d<float>(60, 70);
    headless.Run([] {}); // nothing queued yet
    // Hold the painter thread so that nothing it is handed can run early.
    QSemaphore hold, held;
    exec_in_thread(&headless.mThread, [&] {
        held.release();
        hold.acquire();
    }, false, "");
    held.acquire();
    ASSERT_TRUE(curve.MousePress(m));
    m.mPos = Coord2d<float>(70, 80);
    curve.MouseMove(m);
    EXPECT_EQ(curve_model().GetKeyframe(position, 1)->mValues, (std::vector<float>{60, 70}));
    curve.MouseRelease();
    hold.release();
    headless.Run([] {});
    EXPECT_EQ(curve_model().GetKeyframe(position, 1)->mValues, (std::vector<float>{70, 80}));
    EXPECT_EQ(changedOn.load(), &headless.mThread);
    EXPECT_EQ(position->mValue, Coord2d<float>(70, 80));
    std::unique_ptr<ActionModifyCurve> const action = curve.TakeAction();
    ASSERT_NE(action, nullptr);
    headless.Run([&] { EXPECT_TRUE(action->IsValid()); });
    headless.Run([&] { curve_model().RemoveKeyframes(position); });
}

} // namespace
