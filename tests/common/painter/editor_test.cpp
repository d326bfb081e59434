#include <gtest/gtest.h>

#include "common/painter/action_change_point_type.h"
#include "common/painter/action_move_points.h"
#include "common/painter/action_point.h"
#include "vector_rig.h"

namespace {

Coord2d<float> point_at(EditorPath const& path, int i)
{
    return Coord2d<float>(path.points[std::size_t(i)].x, path.points[std::size_t(i)].y);
}

} // namespace

TEST(Editor, PointSearchFindsTheNearestWithinTheRadiusAndTiesGoToTheLowerIndex)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(3);
        EditorPath& path = rig.Path();
        // Points 0 and 2 at the same distance from (60, 60); point 1 moved off.
        path.points[1].y = 200;
        path.points[0].x = 50;
        path.points[2].x = 70;
        Mouse& m = *rig.p->GetMouse();
        struct Case
        {
            Coord2d<float> mouse;
            int radius;
            bool keysOnly;
            int expected;
        };
        for (Case const c : {Case{{60, 60}, 12, false, 0}, Case{{61, 60}, 12, false, 2},
                             Case{{60, 60}, 10, false, -1}, Case{{60, 190}, 12, false, 1},
                             Case{{60, 190}, 12, true, -1}, Case{{60, 60}, 11, false, 0}}) {
            m.Move(rig.ToView(c.mouse));
            EXPECT_EQ(rig.editor->PointSnap(c.radius, c.keysOnly, path.points), c.expected)
                << c.mouse.x << "," << c.mouse.y << " r " << c.radius;
        }
        m.Move(rig.ToView({45, 60}));
        EXPECT_GE(rig.editor->PointSnap(100, false, path.curve), 0);
        EXPECT_EQ(rig.editor->PointSnap(100, true, path.curve), -1);
    });
}

TEST(Editor, AClickInPointModeFlipsAMiddlePointsKeyFlagWithOneUndoStepAndNeverAnEndPoint)
{
    struct Case
    {
        int point;
        bool flips;
    };
    for (Case const c : {Case{0, false}, Case{2, true}, Case{4, false}}) {
        SCOPED_TRACE(c.point);
        VectorRig rig;
        rig.Run([&] {
            rig.MakeStroke(5);
            rig.editor->SetMode(EditorMode::POINT);
            EditorPath& path = rig.Path();
            std::uint8_t const before = path.points[std::size_t(c.point)].is_snap;
            Coord2d<float> const p = point_at(path, c.point);
            rig.Hover(p);
            rig.Press(p);
            rig.Release();
            EXPECT_EQ(path.points[std::size_t(c.point)].is_snap, c.flips ? 1 - before : before);
            EXPECT_EQ(rig.actions->GetCount(), c.flips ? 1 : 0);
            EXPECT_EQ(rig.editor->mpMoveAction, nullptr);
            if (c.flips) {
                auto* const action = dynamic_cast<ActionChangePointType*>(rig.actions->GetUndoAction());
                ASSERT_NE(action, nullptr);
                rig.actions->Undo();
                EXPECT_EQ(path.points[std::size_t(c.point)].is_snap, before);
            }
        });
    }
}

TEST(Editor, APointModeDragMovesThePointAndIsOneMoveStepAfterTheKeyToggle)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(5);
        rig.editor->SetMode(EditorMode::POINT);
        EditorPath& path = rig.Path();
        Coord2d<float> const start = point_at(path, 2);
        rig.Hover(start);
        rig.Press(start);
        rig.Drag({start.x, start.y + 5});
        rig.Drag({start.x, start.y + 10});
        rig.Release();
        EXPECT_GT(path.points[2].y, start.y + 5.0f);
        EXPECT_EQ(path.points[2].is_snap, 1);
        // The key toggle is a step of its own, then the move.
        ASSERT_EQ(rig.actions->GetCount(), 2);
        EXPECT_NE(dynamic_cast<ActionMovePoints*>(rig.actions->GetUndoAction()), nullptr);
        rig.actions->Undo();
        EXPECT_NEAR(path.points[2].y, start.y, 1e-3);
        rig.actions->Undo();
        EXPECT_EQ(path.points[2].is_snap, 0);
    });
}

TEST(Editor, SelectionModeMakesThePointsWithinRadius25KeysAndRestoresTheirFlagsOnRelease)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(5);
        rig.editor->SetMode(EditorMode::SELECTION);
        EditorPath& path = rig.Path();
        // Points 1 and 2 are 0 and 24.9 from the pointer, the others 30 and more.
        path.points[1].x = 60;
        path.points[1].y = 60;
        path.points[2].x = 84.9f;
        path.points[2].y = 60;
        path.points[3].x = 85;
        path.points[3].y = 100;
        path.UpdateCurve();
        rig.Press({60, 60});
        EXPECT_EQ(rig.editor->mSelection, (std::vector<int>{1, 2}));
        EXPECT_EQ(path.points[1].is_snap, 1);
        EXPECT_EQ(path.points[2].is_snap, 1);
        EXPECT_EQ(path.points[3].is_snap, 0);
        rig.Drag({62, 61});
        rig.Drag({64, 62});
        EXPECT_EQ(path.points[1].is_snap, 1);
        rig.Release();
        EXPECT_EQ(path.points[1].is_snap, 0);
        EXPECT_EQ(path.points[2].is_snap, 0);
        EXPECT_TRUE(rig.editor->mSelection.empty());
        EXPECT_FALSE(rig.editor->mSelectionActive);
        ASSERT_EQ(rig.actions->GetCount(), 1);
        EXPECT_NE(dynamic_cast<ActionMovePoints*>(rig.actions->GetUndoAction()), nullptr);
    });
}

TEST(Editor, SelectionRadiusIsStrictlyBelow25)
{
    struct Case
    {
        float dx;
        bool selected;
    };
    for (Case const c : {Case{24.9f, true}, Case{25.0f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.dx);
        VectorRig rig;
        rig.Run([&] {
            rig.MakeStroke(3);
            rig.editor->SetMode(EditorMode::SELECTION);
            EditorPath& path = rig.Path();
            // Only point 1 can be near the pointer.
            path.points[1].x = 100 + c.dx;
            path.points[1].y = 120;
            rig.Press({100, 120});
            EXPECT_EQ(rig.editor->mSelection.size(), c.selected ? 1u : 0u);
            EXPECT_EQ(path.points[1].is_snap, c.selected ? 1 : 0);
            rig.Release();
            EXPECT_EQ(path.points[1].is_snap, 0);
        });
    }
}

TEST(Editor, AddRemoveModeInsertsOnSegmentKAtIndexKPlusOneWithTheNeighboursMeanPressure)
{
    for (int segment : {0, 1, 2}) {
        SCOPED_TRACE(segment);
        VectorRig rig;
        rig.Run([&] {
            rig.MakeStroke(4);
            rig.editor->SetMode(EditorMode::ADD_REMOVE);
            EditorPath& path = rig.Path();
            // A curve sample in the middle of the segment, on the line.
            Coord2d<float> const s = path.curve[std::size_t(10 * segment + 5)];
            rig.Press(s);
            ASSERT_EQ(path.points.size(), 5u);
            EditorPoint const& added = path.points[std::size_t(segment + 1)];
            EXPECT_NEAR(added.x, s.x, 1e-3);
            EXPECT_EQ(added.is_snap, 1);
            EXPECT_EQ(added.mbut, 1);
            EXPECT_EQ(added.type, 1);
            // The mean of the points it went between, not point 0's.
            float const expected = (0.1f * float(segment + 1) + 0.1f * float(segment + 2)) / 2.0f;
            EXPECT_NEAR(added.pressure, expected, 1e-6);
            EXPECT_EQ(rig.editor->mHoveredPoint, 999);
            ASSERT_EQ(rig.actions->GetCount(), 1);
            auto* const action = dynamic_cast<ActionAddPoint*>(rig.actions->GetUndoAction());
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->mIndex, segment + 1);
            rig.actions->Undo();
            EXPECT_EQ(path.points.size(), 4u);
        });
    }
}

TEST(Editor, AddRemoveModeRemovesOnlyFromPathsOfThreePointsOrMore)
{
    struct Case
    {
        int points;
        std::size_t after;
    };
    for (Case const c : {Case{2, 2u}, Case{3, 2u}, Case{5, 4u}}) {
        SCOPED_TRACE(c.points);
        VectorRig rig;
        rig.Run([&] {
            rig.MakeStroke(c.points);
            rig.editor->SetMode(EditorMode::ADD_REMOVE);
            EditorPath& path = rig.Path();
            // On point 1 itself: no curve test passes at a point of a straight line
            // with samples on both sides only inside the path.
            Coord2d<float> const p = point_at(path, 1);
            rig.Press({p.x, p.y + 3});
            EXPECT_EQ(path.points.size(), c.after);
            EXPECT_EQ(rig.actions->GetCount(), c.after < std::size_t(c.points) ? 1 : 0);
        });
    }
}

TEST(Editor, AddRemoveModeDoesNothingAwayFromPointsAndCurve)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(3);
        rig.editor->SetMode(EditorMode::ADD_REMOVE);
        rig.Press({45, 75});
        EXPECT_EQ(rig.Path().points.size(), 3u);
        EXPECT_EQ(rig.actions->GetCount(), 0);
        EXPECT_EQ(rig.editor->GetCursorType(), 7);
        rig.p->GetMouse()->Move(rig.ToView({45, 60}));
        EXPECT_EQ(rig.editor->GetCursorType(), 19);
        rig.p->GetMouse()->Move(rig.ToView({60, 60}));
        EXPECT_EQ(rig.editor->GetCursorType(), 20);
    });
}

// The canvas widget calls the handlers on the GUI thread; the path belongs
// to the painter thread.
TEST(Editor, PointerWorkFromTheGuiThreadChangesThePathOnlyOnThePainterThread)
{
    VectorRig rig;
    std::vector<QThread*> changedOn;
    QMutex mutex;
    rig.Run([&] {
        rig.MakeStroke(3);
        rig.editor->SetMode(EditorMode::ADD_REMOVE);
        rig.Path().AddOnChangeCallback(CALLBACKS_ANY_THREAD, [&] {
            QMutexLocker lock(&mutex);
            changedOn.push_back(QThread::currentThread());
        }, false);
        Mouse& m = *rig.p->GetMouse();
        m.Move(rig.ToView(rig.Path().curve[5]));
        m.SetButtons(Mouse::LEFT_BUTTON);
    });
    rig.editor->MousePress();
    // Work posted before this runs first.
    rig.Run([] {});
    rig.Run([&] { EXPECT_EQ(rig.Path().points.size(), 4u); });
    QMutexLocker lock(&mutex);
    ASSERT_FALSE(changedOn.empty());
    for (QThread* t : changedOn)
        EXPECT_EQ(t, &rig.headless.mThread);
}
