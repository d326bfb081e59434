#include <gtest/gtest.h>

#include <cmath>

#include "animation/plane_geometry.h"

namespace {

using P = Coord2d<float>;

} // namespace

TEST(PlaneGeometry, DistanceToTheWholeLineNotTheSegment)
{
    struct Case
    {
        P a, b, p;
        float distance;
    } const cases[] = {
        {{0, 0}, {10, 0}, {0, 1}, 1},
        {{0, 0}, {10, 0}, {20, 1}, 1}, // beyond the segment's end
        {{0, 0}, {10, 0}, {5, -3}, 3},
        {{0, 0}, {4, 4}, {0, 4}, std::sqrt(8.0f)},
        {{1, 1}, {1, 1}, {4, 5}, 5}, // no line: the distance to the point
    };
    for (Case const& c : cases)
        EXPECT_FLOAT_EQ(point_line_distance(c.a, c.b, c.p), c.distance) << c.p.x << "," << c.p.y;
}

TEST(PlaneGeometry, ACoincidentLineGivesTheDistanceToThePointNotNaN)
{
    float const d = point_line_distance(P(2, 2), P(2, 2), P(2, 5));
    EXPECT_FALSE(std::isnan(d));
    EXPECT_FLOAT_EQ(d, 3);
}

TEST(PlaneGeometry, SameSideOfALine)
{
    struct Case
    {
        P p, q;
        bool same;
    } const cases[] = {
        {{0, 1}, {5, -1}, false},
        {{0, 1}, {5, 2}, true},
        {{0, -1}, {-5, -2}, true},
        {{3, 0}, {5, -1}, true}, // p on the line
        {{3, 0}, {5, 1}, true},
        {{0, 1}, {30, 0}, true}, // q on the line beyond the segment
    };
    for (Case const& c : cases)
        EXPECT_EQ(same_side_of_line(c.p, c.q, P(0, 0), P(10, 0)), c.same) << c.p.x << "," << c.p.y << " / " << c.q.x
                                                                          << "," << c.q.y;
}
