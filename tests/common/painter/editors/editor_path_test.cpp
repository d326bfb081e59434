#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

namespace {

EditorPoint pt(float x, float y, std::uint8_t snap = 0, float pressure = 0.5f)
{
    EditorPoint p;
    p.x = x;
    p.y = y;
    p.pressure = pressure;
    p.is_snap = snap;
    p.mbut = 1;
    p.type = 1;
    return p;
}

std::vector<int> key_points(EditorPath const& path)
{
    std::vector<int> keys;
    for (std::size_t i = 0; i < path.points.size(); ++i)
        if (path.points[i].is_snap)
            keys.push_back(int(i));
    return keys;
}

struct Counter
{
    int changes = 0;
    void Listen(EditorPath& path)
    {
        path.AddOnChangeCallback(QThread::currentThread(), [this] { ++changes; }, false);
    }
};

TEST(EditorPath, CurveThroughThePoints)
{
    std::vector<Coord2d<float>> curve;
    EditorPath::UpdateCurve({pt(0, 0), pt(10, 0), pt(20, 0)}, curve, 0);
    ASSERT_EQ(curve.size(), 21u);
    struct Sample
    {
        int index;
        float x;
    };
    // The repeated end points ease the first and the last segment.
    for (Sample s : {Sample{0, 0.0f}, Sample{5, 4.375f}, Sample{10, 10.0f}, Sample{15, 15.625f}, Sample{20, 20.0f}}) {
        EXPECT_NEAR(curve[std::size_t(s.index)].x, s.x, 1e-5f) << s.index;
        EXPECT_EQ(curve[std::size_t(s.index)].y, 0.0f) << s.index;
    }

    struct Case
    {
        std::vector<EditorPoint> points;
        std::uint8_t minimum;
        std::size_t samples;
    };
    Case const cases[] = {
        {{}, 0, 0},
        {{pt(3, 4)}, 0, 0},
        {{pt(3, 4), pt(9, -2)}, 0, 11},
        // Only the key points are joined for minimum 1.
        {{pt(0, 0, 1), pt(5, 5), pt(10, 0, 1), pt(15, 5)}, 1, 11},
        {{pt(0, 0, 1), pt(5, 5), pt(10, 0), pt(15, 5)}, 1, 0},
        // Coincident points keep the curve finite.
        {{pt(1, 1), pt(1, 1), pt(1, 1)}, 0, 21},
    };
    for (Case const& c : cases) {
        curve = {Coord2d<float>(7, 7)};
        EditorPath::UpdateCurve(c.points, curve, c.minimum);
        ASSERT_EQ(curve.size(), c.samples) << c.points.size();
        if (!curve.empty()) {
            std::vector<EditorPoint> kept;
            for (EditorPoint const& p : c.points)
                if (p.is_snap >= c.minimum)
                    kept.push_back(p);
            EXPECT_EQ(curve.front(), Coord2d<float>(kept.front().x, kept.front().y));
            EXPECT_EQ(curve.back(), Coord2d<float>(kept.back().x, kept.back().y));
        }
        for (Coord2d<float> const& s : curve)
            EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    }
}

TEST(EditorPath, PointEditsKeepKeyEndsAndTheCurve)
{
    EditorPath path;
    Counter counter;
    counter.Listen(path);
    for (float x : {0.0f, 10.0f, 20.0f})
        path.AppendPoint(pt(x, 0));
    EXPECT_EQ(counter.changes, 3);
    EXPECT_TRUE(path.curve.empty()) << "appending leaves the curve to the caller";

    path.RemovePoint(0);
    EXPECT_EQ(key_points(path), (std::vector<int>{0}));
    EXPECT_EQ(path.points[0].x, 10.0f);
    EXPECT_EQ(path.curve.size(), 11u);
    path.InsertPoint(2, pt(30, 0));
    EXPECT_EQ(path.points.back().x, 30.0f) << "an index equal to the count appends";
    path.RemovePoint(2);
    EXPECT_EQ(key_points(path), (std::vector<int>{0, 1}));
    EXPECT_EQ(counter.changes, 6);

    for (int bad : {-1, 2}) {
        path.MovePoint(bad, Coord2d<float>(5, 5));
        path.SetPointIsSnap(bad, 1);
        path.InsertPoint(bad == 2 ? 3 : bad, pt(0, 0));
        path.RemovePoint(bad);
    }
    EXPECT_EQ(counter.changes, 6) << "an index outside the list changes nothing";
    EXPECT_EQ(path.points.size(), 2u);
    path.MovePoint(1, Coord2d<float>(1, 2));
    EXPECT_EQ(counter.changes, 7);
    EXPECT_EQ(path.points[1].y, 2.0f);

    path.RemovePoint(0);
    path.RemovePoint(0);
    EXPECT_TRUE(path.points.empty());
    EXPECT_TRUE(path.curve.empty());
}

TEST(EditorPath, BoxOperations)
{
    EditorPath empty;
    float const big = std::numeric_limits<float>::max();
    EXPECT_EQ(empty.GetBoundingBox(), BoundingBox<float>(big, big, -big, -big));
    EXPECT_EQ(empty.GetBoundingBoxRotated(Coord2d<int>(3, 3), true, 1.0f), BoundingBox<float>(big, big, -big, -big));

    EditorPath path;
    path.AppendPoint(pt(1, 0));
    path.AppendPoint(pt(3, 2));
    EXPECT_EQ(path.GetBoundingBox(), BoundingBox<float>(1, 0, 3, 2));
    EXPECT_EQ(path.GetBoundingBoxRotated(Coord2d<int>(1, 0), true, 0.0f), BoundingBox<float>(-1, -1, 1, 1));

    Counter counter;
    counter.Listen(path);
    path.first_frame_mouse.mPos = Coord2d<float>(4, 4);
    path.MoveBy(Coord2d<float>(1, 1));
    EXPECT_EQ(path.points[0].x, 2.0f);
    EXPECT_EQ(path.first_frame_mouse.mPos, Coord2d<float>(5, 5)) << "the pointer state moves along";
    EXPECT_EQ(path.curve.size(), 11u);

    path.points = {pt(1, 0)};
    path.RotateScale(1.0f, float(M_PI / 2), Coord2d<float>(0, 0));
    EXPECT_NEAR(path.points[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(path.points[0].y, 1.0f, 1e-6f);
    EXPECT_EQ(path.first_frame_mouse.mPos, Coord2d<float>(5, 5)) << "rotation leaves the pointer state";

    path.points = {pt(2, 4), pt(6, 8)};
    path.curve.clear();
    path.ScaleAxis(5, 2.0f, 0.3f, Coord2d<float>(1, 1));
    EXPECT_EQ(path.points[1].x, 6.0f);
    EXPECT_EQ(path.points[1].y, 8.0f);
    EXPECT_EQ(path.curve.size(), 11u) << "an unknown axis still rebuilds";
    path.ScaleAxis(0, 2.0f, 0.0f, Coord2d<float>(0, 0));
    EXPECT_EQ(path.points[1].x, 3.0f);
    EXPECT_EQ(path.points[1].y, 8.0f);
    path.ScaleAxis(-1, 0.5f, 0.0f, Coord2d<float>(0, 0));
    EXPECT_EQ(path.points[1].x, 6.0f);
    EXPECT_EQ(path.points[1].y, 16.0f);
    EXPECT_EQ(counter.changes, 5);
}

TEST(EditorPath, ResizeScalesOrMovesTheStroke)
{
    struct Case
    {
        int oldW, oldH, w, h;
        bool scale;
        int oldBorder, border;
        Coord2d<float> expected;
        float viewportScale;
    };
    Case const cases[] = {
        {1000, 800, 500, 400, true, 0, 0, Coord2d<float>(150.0f, 150.0f), 2.0f},
        {1000, 800, 500, 400, false, 0, 0, Coord2d<float>(50.0f, 100.0f), 1.0f},
        // 1000 x 800 with border 100 to 400 x 300 with border 50.
        {1000, 800, 400, 300, true, 100, 50, Coord2d<float>(150.0f, 150.0f), 2.0f},
        {1000, 800, 400, 300, false, 100, 50, Coord2d<float>(50.0f, 100.0f), 1.0f},
    };
    for (Case const& c : cases) {
        EditorPath path;
        Counter counter;
        counter.Listen(path);
        path.points = {pt(300.0f, 300.0f)};
        path.first_frame_string.x[0] = 300.0f;
        path.first_frame_mouse.mPos = Coord2d<float>(300.0f, 300.0f);
        path.Resize(c.oldW, c.oldH, c.w, c.h, c.scale, c.oldBorder, c.border);
        EXPECT_EQ(Coord2d<float>(path.points[0].x, path.points[0].y), c.expected) << c.scale << c.border;
        EXPECT_FLOAT_EQ(path.viewport_scale, c.viewportScale);
        EXPECT_EQ(path.first_frame_string.x[0], c.expected.x) << "the strings follow the points";
        EXPECT_EQ(path.first_frame_mouse.mPos.x, c.scale ? 300.0f : c.expected.x)
            << "the pointer state is moved, never scaled";
        EXPECT_EQ(counter.changes, 1);
    }
}

TEST(EditorPath, EqualityAssignmentAndListeners)
{
    EditorPath base;
    base.AppendPoint(pt(1, 2));
    base.AppendPoint(pt(5, 9));

    struct Case
    {
        char const* change;
        std::function<void(EditorPath&)> apply;
        bool equal;
    };
    Case const cases[] = {
        {"pressure", [](EditorPath& p) { p.points[0].pressure = 0.9f; }, true},
        {"flags", [](EditorPath& p) { p.points[1].is_snap = 1; p.points[1].mbut = 0; }, true},
        {"silent", [](EditorPath& p) { p.silent_changes = true; }, true},
        {"curve", [](EditorPath& p) { p.UpdateCurve(); }, true},
        {"x", [](EditorPath& p) { p.points[1].x = 5.5f; }, false},
        {"count", [](EditorPath& p) { p.points.pop_back(); }, false},
        {"strings", [](EditorPath& p) { p.first_frame_string.vx[3] = 1.0f; }, false},
        {"mouse", [](EditorPath& p) { p.first_frame_mouse.mPos = Coord2d<float>(1, 0); }, false},
        {"quality", [](EditorPath& p) { p.full_quality = false; }, false},
        {"seed", [](EditorPath& p) { p.string_seed = 7; }, false},
        {"scale", [](EditorPath& p) { p.viewport_scale = 2.0f; }, false},
        {"colour", [](EditorPath& p) { p.paint_params.basic_color = QColor(1, 2, 3); }, false},
    };
    for (Case const& c : cases) {
        EditorPath changed(base);
        c.apply(changed);
        EXPECT_EQ(changed == base, c.equal) << c.change;

        EditorPath target;
        Counter mine;
        mine.Listen(target);
        Counter theirs;
        theirs.Listen(changed);
        target = changed;
        EXPECT_TRUE(target == changed) << c.change;
        EXPECT_EQ(target.silent_changes, changed.silent_changes);
        EXPECT_EQ(target.curve, changed.curve);
        EXPECT_EQ(mine.changes, 1) << c.change;
        EXPECT_EQ(theirs.changes, 0) << "listeners stay with their path";
        target = changed;
        EXPECT_EQ(mine.changes, 1) << "an assignment that changes nothing is silent";
    }

    Counter self;
    self.Listen(base);
    EditorPath& alias = base;
    base = alias;
    EXPECT_EQ(self.changes, 0);
    EXPECT_EQ(base.points.size(), 2u);

    base.paint_params.on_change.Process("");
    EXPECT_EQ(self.changes, 1) << "a paint-parameter change reaches the path's listeners";

    std::ostringstream os;
    base.string_seed = 42;
    os << base;
    EXPECT_EQ(os.str().rfind("points count:2 string seed:42 paint params:", 0), 0u) << os.str();
}

TEST(BoundingBoxEditor, FollowsItsObject)
{
    EditorPath path;
    path.points = {pt(1, 2), pt(5, 9)};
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
