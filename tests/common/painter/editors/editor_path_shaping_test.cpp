#include "common/painter/editors/editor_path.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cmath>
#include <vector>

namespace {

EditorPoint shaping_point(float x, float y, std::uint8_t snap = 0)
{
    EditorPoint p;
    p.x = x;
    p.y = y;
    p.is_snap = snap;
    return p;
}

std::vector<int> shaping_keys(EditorPath const& path)
{
    std::vector<int> keys;
    for (std::size_t i = 0; i < path.points.size(); ++i)
        if (path.points[i].is_snap)
            keys.push_back(int(i));
    return keys;
}

TEST(EditorPathShaping, CornerAngles)
{
    struct Case
    {
        std::vector<EditorPoint> points;
        float middle;
    };
    Case const cases[] = {
        {{shaping_point(0, 0), shaping_point(10, 0), shaping_point(20, 0)}, 179.99998f},
        {{shaping_point(0, 0), shaping_point(10, 0), shaping_point(10, 10)}, 89.99999f},
    };
    for (Case const& c : cases) {
        EditorPath path;
        path.points = c.points;
        path.UpdatePointAngles();
        EXPECT_EQ(path.points[0].angle, 180.0f);
        EXPECT_EQ(path.points[2].angle, 180.0f);
        EXPECT_FLOAT_EQ(path.points[1].angle, c.middle);
        EXPECT_NE(path.points[1].angle, c.middle > 100 ? 180.0f : 90.0f) << "the multiplier is below 180 / pi";
    }

    EditorPath coincident;
    coincident.points = {shaping_point(0, 0), shaping_point(0, 0), shaping_point(5, 0)};
    coincident.UpdatePointAngles();
    EXPECT_TRUE(std::isnan(coincident.points[1].angle));

    EditorPath two;
    two.points = {shaping_point(0, 0), shaping_point(5, 0)};
    two.UpdatePointAngles();
    two.UpdatePointAnglesWide();
    two.SelectKeyPoints(1.0f);
    EXPECT_EQ(two.points[0].angle, 0.0f);
    EXPECT_TRUE(shaping_keys(two).empty()) << "two points are left alone";
    EXPECT_TRUE(two.curve.empty());

    // The wide angle is written only far enough from both ends.
    EditorPath line;
    for (int i = 0; i < 10; ++i)
        line.points.push_back(shaping_point(10.0f * float(i), 0));
    for (EditorPoint& p : line.points)
        p.angle_wide = -1.0f;
    line.UpdatePointAnglesWide();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(line.points[std::size_t(i)].angle_wide > 0.0f, i >= 4 && i <= 5) << i;
}

TEST(EditorPathShaping, KeyPointSelection)
{
    auto straight = [](int n, float spacing) {
        std::vector<EditorPoint> points;
        for (int i = 0; i < n; ++i)
            points.push_back(shaping_point(spacing * float(i), 0, 1));
        return points;
    };
    // An L: along x to point 6, then up.
    std::vector<EditorPoint> corner;
    for (int i = 0; i <= 6; ++i)
        corner.push_back(shaping_point(10.0f * float(i), 0));
    for (int i = 1; i <= 5; ++i)
        corner.push_back(shaping_point(60, 10.0f * float(i)));
    // A point made by hand carries angle_wide 0; it is no corner.
    std::vector<EditorPoint> handMade = straight(12, 10);
    for (EditorPoint& p : handMade)
        p.angle_wide = 0.0f;
    std::vector<EditorPoint> shortSegment = straight(5, 30);
    shortSegment[2].x = 30.5f;

    struct Case
    {
        char const* name;
        std::vector<EditorPoint> points;
        float scale;
        std::vector<int> keys;
    };
    Case const cases[] = {
        {"7 points, scale 1", straight(7, 30), 1.0f, {0, 5, 6}},
        {"7 points, scale 2", straight(7, 30), 2.0f, {0, 3, 6}},
        {"corner", corner, 1.0f, {0, 6, 11}},
        {"point 3 made by hand", handMade, 1.0f, {0, 11}},
        {"short segment", shortSegment, 1.0f, {0, 1, 2, 4}},
    };
    for (Case const& c : cases) {
        EditorPath path;
        path.points = c.points;
        int changes = 0;
        path.AddOnChangeCallback(QThread::currentThread(), [&] { ++changes; }, false);
        path.SelectKeyPoints(c.scale);
        EXPECT_EQ(shaping_keys(path), c.keys) << c.name;
        ASSERT_EQ(path.segment_lengths.size(), c.points.size() - 1) << c.name;
        EXPECT_FLOAT_EQ(path.segment_lengths[0], std::hypot(c.points[1].x - c.points[0].x,
                                                            c.points[1].y - c.points[0].y) * c.scale);
        EXPECT_EQ(path.curve.size(), 10 * (c.points.size() - 1) + 1) << c.name;
        EXPECT_EQ(changes, 0) << c.name;
    }
}

EditorPath distance_fixture()
{
    // Segment lengths 10, 20, 30, 40; key points 0, 3 and 4.
    EditorPath path;
    path.points = {shaping_point(0, 0, 1), shaping_point(10, 0), shaping_point(30, 0), shaping_point(60, 0, 1),
                   shaping_point(100, 0, 1)};
    return path;
}

TEST(EditorPathShaping, DistanceTable)
{
    struct Entry
    {
        int index;
        float distance;
    };
    struct Case
    {
        int grabbed;
        float scale;
        std::vector<Entry> table;
    };
    Case const cases[] = {
        {0, 1.0f, {{0, 0}, {1, 10}, {2, 30}, {3, 60}}},
        {2, 1.0f, {{0, 30}, {1, 20}, {2, 0}, {3, 30}}},
        {2, 2.0f, {{0, 60}, {1, 40}, {2, 0}, {3, 60}}},
        {3, 1.0f, {{0, 60}, {1, 50}, {2, 30}, {3, 0}, {4, 40}}},
        {4, 1.0f, {{3, 40}, {4, 0}}},
        {-1, 1.0f, {}},
        {5, 1.0f, {}},
    };
    for (Case const& c : cases) {
        EditorPath path = distance_fixture();
        std::vector<EditorPathDistPoint> table = {{9, 9}};
        path.ComputeDistPoints(c.grabbed, table, c.scale);
        ASSERT_EQ(table.size(), c.table.size()) << c.grabbed;
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].index, c.table[i].index) << c.grabbed;
            EXPECT_FLOAT_EQ(table[i].distance, c.table[i].distance) << c.grabbed;
        }
        EXPECT_EQ(path.segment_lengths.size(), 4u);
    }
}

TEST(EditorPathShaping, FalloffDrag)
{
    EditorPath path = distance_fixture();
    std::vector<EditorPathDistPoint> table;
    path.ComputeDistPoints(0, table, 1.0f);
    int changes = 0;
    path.AddOnChangeCallback(QThread::currentThread(), [&] { ++changes; }, false);
    path.MovePointSmooth(table, 0, Coord2d<float>(6, 0));
    float const moved[] = {6.0f, 6.0f * (1.0f + std::cos(float(M_PI) / 6)) / 2, 3.0f, 0.0f, 0.0f};
    float const start[] = {0, 10, 30, 60, 100};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(path.points[std::size_t(i)].x - start[i], moved[i], 1e-5f) << i;
        EXPECT_EQ(path.points[std::size_t(i)].y, 0.0f);
    }
    EXPECT_NEAR(moved[1], 5.598f, 1e-3f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(path.curve.size(), 41u);

    // A grabbed middle point follows exactly; the anchors stay.
    path = distance_fixture();
    path.ComputeDistPoints(2, table, 1.0f);
    path.MovePointSmooth(table, 2, Coord2d<float>(0, 4));
    EXPECT_EQ(path.points[2].y, 4.0f);
    EXPECT_EQ(path.points[0].y, 0.0f);
    EXPECT_EQ(path.points[3].y, 0.0f);
    EXPECT_NEAR(path.points[1].y, 4.0f * (1.0f + std::cos(float(M_PI) * 20 / 30)) / 2, 1e-5f);

    // A table from another path never writes past the points.
    EditorPath small;
    small.points = {shaping_point(0, 0, 1), shaping_point(1, 0, 1)};
    small.MovePointSmooth({{0, 5}, {7, 1}, {9, 2}}, 0, Coord2d<float>(1, 1));
    EXPECT_EQ(small.points[0].x, 1.0f);
}

TEST(EditorPathShaping, FalloffWeights)
{
    struct Case
    {
        float t;
        float weight;
    };
    for (Case c : {Case{0, 1}, Case{0.5f, 0.5f}, Case{1, 0}}) {
        Coord2d<float> const r = EditorPath::CosineFalloff(Coord2d<float>(4, -2), c.t);
        EXPECT_NEAR(r.x, 4 * c.weight, 1e-6f) << c.t;
        EXPECT_NEAR(r.y, -2 * c.weight, 1e-6f) << c.t;
    }
    // exp(-(d^p) 10^-w): d 1, p 1, w 0 gives 1/e; far away the weight is cut to 0.
    EXPECT_NEAR(EditorPath::ExpFalloff(Coord2d<float>(10, 0), 1, 0, 1).x, 10.0f / std::exp(1.0f), 1e-5f);
    EXPECT_EQ(EditorPath::ExpFalloff(Coord2d<float>(10, 0), 0, 0, 1).x, 10.0f);
    EXPECT_EQ(EditorPath::ExpFalloff(Coord2d<float>(10, 0), 5, 0, 1).x, 0.0f);
}

TEST(EditorPathShaping, PointsNearAndFreeRuns)
{
    std::vector<EditorPoint> const points = {shaping_point(5, 0, 1), shaping_point(0, 4.99f, 0),
                                             shaping_point(3, 4, 1), shaping_point(0, 0, 0),
                                             shaping_point(-2, 0, 1)};
    std::vector<int> out = {7};
    EditorPath::GetPointsNear(5, 0, points, out, Coord2d<float>(0, 0));
    EXPECT_EQ(out, (std::vector<int>{1, 3, 4})) << "exactly 5 away is not near";
    EditorPath::GetPointsNear(5, 1, points, out, Coord2d<float>(0, 0));
    EXPECT_EQ(out, (std::vector<int>{4}));

    // Key points at 0 (unflagged, still an anchor), 3 and the unflagged end.
    std::vector<EditorPoint> run(8);
    run[3].is_snap = 1;
    struct Case
    {
        int index;
        std::vector<int> left, right;
    };
    Case const cases[] = {
        {2, {1}, {}},
        {3, {1, 2}, {4, 5, 6}},
        {5, {4}, {6}},
        {0, {}, {1, 2}},
        {7, {4, 5, 6}, {}},
    };
    for (Case const& c : cases) {
        std::vector<int> left = {9}, right = {9};
        EditorPath::GetNeighbourRuns(run, c.index, left, right);
        EXPECT_EQ(left, c.left) << c.index;
        EXPECT_EQ(right, c.right) << c.index;
    }
}

} // namespace
