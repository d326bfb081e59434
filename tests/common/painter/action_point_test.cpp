#include <gtest/gtest.h>

#include "common/painter/action_change_point_type.h"
#include "common/painter/action_move_points.h"
#include "common/painter/action_point.h"
#include "vector_rig.h"

namespace {

Coord2d<float> at(EditorPath const& path, int i)
{
    return Coord2d<float>(path.points[std::size_t(i)].x, path.points[std::size_t(i)].y);
}

} // namespace

TEST(ActionMovePoints, UndoAndRedoApplyTheOffsetsOfTheMovedPointsAndTheStrings)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(4);
        EditorPath& path = rig.Path();
        rig.p->GetBrushManager()->SelectBrush(ToolId::PICK_COLOR);
        rig.editor->SetMode(EditorMode::INITIAL);
        Coord2d<float> const before1 = at(path, 1), before3 = at(path, 3);
        StringVec const stringsBefore = path.first_frame_string;

        auto move = std::make_unique<ActionMovePoints>(&path, rig.editor.get(), rig.LayerId());
        move->Start();
        path.MovePoint(1, {3.5f, -2.25f});
        path.MovePoint(3, {-0.1f, 0.3f});
        path.first_frame_string.MoveBy({4, 4});
        move->Finish();
        StringVec const stringsAfter = path.first_frame_string;
        ASSERT_EQ(move->mDifferences.size(), 2u);
        EXPECT_EQ(move->mDifferences[0].index, 1);
        EXPECT_FLOAT_EQ(move->mDifferences[0].x, -3.5f);
        EXPECT_TRUE(move->mPointsOld.empty());
        ActionMovePoints* const held = move.get();
        ASSERT_TRUE(rig.actions->Add(std::move(move)));

        // Some other edit meanwhile shifts point 1 further: Undo applies the
        // offset, it does not write the stored position back.
        path.points[1].x += 100.0f;
        ASSERT_EQ(rig.actions->Undo(), held);
        EXPECT_FLOAT_EQ(at(path, 1).x, before1.x + 100.0f);
        EXPECT_FLOAT_EQ(at(path, 1).y, before1.y);
        EXPECT_NEAR(at(path, 3).x, before3.x, 1e-4);
        EXPECT_NEAR(at(path, 3).y, before3.y, 1e-4);
        EXPECT_TRUE(path.first_frame_string == stringsBefore);
        EXPECT_EQ(rig.editor->GetMode(), 0);
        EXPECT_EQ(rig.SelectedTool(), ToolId::TINDRA);
        ASSERT_EQ(rig.actions->Redo(), held);
        EXPECT_FLOAT_EQ(at(path, 1).x, before1.x + 103.5f);
        EXPECT_FLOAT_EQ(at(path, 1).y, before1.y - 2.25f);
        EXPECT_TRUE(path.first_frame_string == stringsAfter);
    });
}

TEST(ActionMovePoints, AHalfAppliedMoveIsNeverLeftOnTheStack)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(5);
        EditorPath& path = rig.Path();
        auto move = std::make_unique<ActionMovePoints>(&path, rig.editor.get(), rig.LayerId());
        move->Start();
        path.MovePoint(1, {5, 5});
        path.MovePoint(4, {5, 5});
        path.first_frame_string.MoveBy({9, 9});
        move->Finish();
        ASSERT_TRUE(rig.actions->Add(std::move(move)));
        // The last point goes without a record of its own.
        path.points.pop_back();
        EditorPath const before = path;

        rig.actions->Undo();
        // Neither the first record nor the strings were applied.
        EXPECT_TRUE(path == before);
    });
}

TEST(ActionAddRemovePoint, UndoAndRedoInsertAndRemoveTheStoredPointAtItsIndex)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(3);
        EditorPath& path = rig.Path();
        EditorPoint added;
        added.x = 45;
        added.y = 80;
        added.pressure = 0.66f;
        added.is_snap = 1;
        added.is_helper = 1;
        added.mbut = 1;
        added.type = 1;
        auto action = std::make_unique<ActionAddPoint>(rig.editor.get(), &path, 1, rig.LayerId(), added);
        EXPECT_EQ(action->GetType(), 1);
        EXPECT_EQ(action->mIndex, 1);
        EXPECT_EQ(action->WorksOnLayerWithId(), rig.LayerId());
        path.InsertPoint(1, added);
        ASSERT_TRUE(rig.actions->Add(std::move(action)));

        rig.actions->Undo();
        ASSERT_EQ(path.points.size(), 3u);
        EXPECT_EQ(path.points[1].x, 60.0f);
        rig.actions->Redo();
        ASSERT_EQ(path.points.size(), 4u);
        EditorPoint const& back = path.points[1];
        EXPECT_EQ(back.x, 45.0f);
        EXPECT_EQ(back.pressure, 0.66f);
        EXPECT_EQ(back.is_helper, 1);
        EXPECT_EQ(back.is_snap, 1);
        EXPECT_EQ(path.curve.size(), 3u * 10u + 1u);
    });
}

// Removing an end point makes its neighbour the new end and a key point.
TEST(ActionAddRemovePoint, UndoingAnEndPointRemovalGivesTheNewEndPointItsOldKeyFlag)
{
    struct Case
    {
        int index;
        int neighbour;
    };
    for (Case const c : {Case{0, 1}, Case{3, 2}, Case{1, -1}}) {
        SCOPED_TRACE(c.index);
        VectorRig rig;
        rig.Run([&] {
            rig.MakeStroke(4);
            EditorPath& path = rig.Path();
            std::vector<std::uint8_t> flags;
            for (EditorPoint const& pt : path.points)
                flags.push_back(pt.is_snap);
            EditorPoint const removed = path.points[std::size_t(c.index)];
            auto action = std::make_unique<ActionRemovePoint>(rig.editor.get(), &path, c.index, rig.LayerId(), removed);
            EXPECT_EQ(action->GetType(), 2);
            path.RemovePoint(c.index);
            ASSERT_TRUE(rig.actions->Add(std::move(action)));
            if (c.neighbour >= 0) {
                EXPECT_EQ(path.points[std::size_t(c.index == 0 ? 0 : c.neighbour)].is_snap, 1);
            }

            rig.actions->Undo();
            ASSERT_EQ(path.points.size(), 4u);
            for (std::size_t i = 0; i < flags.size(); ++i)
                EXPECT_EQ(path.points[i].is_snap, flags[i]) << i;
            EXPECT_EQ(path.points[std::size_t(c.index)].x, removed.x);
            rig.actions->Redo();
            EXPECT_EQ(path.points.size(), 3u);
        });
    }
}

TEST(ActionAddRemovePoint, TheRefreshLeavesOnlyTheInitialModeAndLoadsNothingIntoTheBrushWithoutPoints)
{
    for (int mode : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(mode);
        VectorRig rig;
        rig.Run([&] {
            EditorPath& path = rig.Path();
            rig.editor->SetMode(mode);
            EditorPoint only;
            only.x = 10;
            auto action = std::make_unique<ActionAddPoint>(rig.editor.get(), &path, 0, rig.LayerId(), only);
            path.InsertPoint(0, only);
            ASSERT_TRUE(rig.actions->Add(std::move(action)));
            rig.colour = QColor();
            rig.actions->Undo();
            EXPECT_TRUE(path.points.empty());
            EXPECT_EQ(rig.editor->GetMode(), mode == 1 ? 0 : mode);
            // No colour loaded from an empty stroke.
            EXPECT_FALSE(rig.colour.isValid());
            rig.actions->Redo();
            EXPECT_TRUE(rig.colour.isValid());
        });
    }
}

TEST(ActionChangePointType, EachUndoAndRedoFlipsTheFlagAndTheGroupPutsBackOldFlags)
{
    EditorPath path;
    for (int i = 0; i < 4; ++i)
        path.AppendPoint(1, 1, {float(i), 0}, 0.5f);
    path.points[2].is_snap = 1;

    ActionChangePointType single(&path, 1, 7);
    EXPECT_EQ(single.GetType(), 7);
    EXPECT_EQ(single.WorksOnLayerWithId(), 7);
    path.SetPointIsSnap(1, 1);
    single.Undo();
    EXPECT_EQ(path.points[1].is_snap, 0);
    single.Redo();
    EXPECT_EQ(path.points[1].is_snap, 1);
    single.Redo();
    EXPECT_EQ(path.points[1].is_snap, 0);

    ActionGroupChangePointType group(&path, {1, 2, 3}, {false, true, false}, 9);
    EXPECT_EQ(group.GetType(), 8);
    EXPECT_EQ(group.WorksOnLayerWithId(), 9);
    EXPECT_FALSE(group.IsMergableWith(&single));
    EXPECT_TRUE(group.IsValid());
    group.PrintName();
    group.Redo();
    for (int i : {1, 2, 3})
        EXPECT_EQ(path.points[std::size_t(i)].is_snap, 1) << i;
    group.Undo();
    EXPECT_EQ(path.points[1].is_snap, 0);
    EXPECT_EQ(path.points[2].is_snap, 1);
    EXPECT_EQ(path.points[3].is_snap, 0);
    EXPECT_EQ(path.points[0].is_snap, 0);
}
