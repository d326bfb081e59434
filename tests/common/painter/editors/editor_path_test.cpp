#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path.h"

#include <gtest/gtest.h>

#include <QThread>

namespace {

TEST(EditorPath, ResizeScalesOrMovesTheStroke)
{
    struct Case
    {
        bool scale;
        Coord2d<float> expected;
        float strokeScale;
    };
    // 1000 x 800 with border 100 to 400 x 300 with border 50.
    Case const cases[] = {
        {true, Coord2d<float>(150.0f, 150.0f), 0.5f},
        {false, Coord2d<float>(50.0f, 100.0f), 1.0f},
    };
    for (Case const& c : cases) {
        EditorPath path;
        int changes = 0;
        path.AddOnChangeCallback(QThread::currentThread(), [&] { ++changes; }, false);
        path.mPoints = {Coord2d<float>(300.0f, 300.0f)};
        path.Resize(1000, 800, 400, 300, c.scale, 100, 50);
        EXPECT_EQ(path.mPoints[0], c.expected) << c.scale;
        EXPECT_FLOAT_EQ(path.mStrokeScale, c.strokeScale);
        EXPECT_EQ(changes, 1);
    }
}

TEST(BoundingBoxEditor, FollowsItsObject)
{
    EditorPath path;
    path.mPoints = {Coord2d<float>(1, 2), Coord2d<float>(5, 9)};
    BoundingBoxEditor editor(nullptr, nullptr);
    editor.mpObject = &path;
    editor.SetBoundingBox(Coord2d<float>(1, 1), Coord2d<float>(0, 0));
    ASSERT_EQ(editor.mPoints.size(), 9u);
    EXPECT_EQ(editor.mPoints[0], Coord2d<float>(1, 2));
    EXPECT_EQ(editor.mPoints[3], Coord2d<float>(5, 9));
    path.RotateScale(0.5f, 0.0f, Coord2d<float>(1, 2));
    editor.UpdateFromObject();
    EXPECT_EQ(editor.mPoints[0], Coord2d<float>(1, 2));
    EXPECT_EQ(editor.mPoints[3], Coord2d<float>(9, 16));
}

} // namespace
