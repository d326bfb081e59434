#include <gtest/gtest.h>

#include <cmath>

#include "common/painter/editors/cubic_segment.h"

namespace {

struct Case
{
    char const* name;
    Coord2d<float> p[4];
};

Case const kCases[] = {
    {"distinct", {{0, 0}, {10, 2}, {25, 7}, {30, 30}}},
    {"all coincident", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}},
    {"middle pair coincident", {{0, 0}, {4, 4}, {4, 4}, {9, 1}}},
    {"outer pairs coincident", {{3, 3}, {3, 3}, {8, 1}, {8, 1}}},
    {"first three coincident", {{1, 2}, {1, 2}, {1, 2}, {40, -3}}},
};

} // namespace

TEST(CentripetalCatmullRom, RunsFromTheSecondPointToTheThirdWithoutDividingByZero)
{
    for (Case const& c : kCases) {
        SCOPED_TRACE(c.name);
        CubicSegment x, y;
        SetCentripetalCatmullRom(x, y, c.p[0], c.p[1], c.p[2], c.p[3]);
        for (float const* coefficient : {&x.c0, &x.c1, &x.c2, &x.c3, &y.c0, &y.c1, &y.c2, &y.c3})
            ASSERT_TRUE(std::isfinite(*coefficient));
        EXPECT_EQ(x.Evaluate(0), c.p[1].x);
        EXPECT_EQ(y.Evaluate(0), c.p[1].y);
        EXPECT_NEAR(x.Evaluate(1), c.p[2].x, 1e-4f);
        EXPECT_NEAR(y.Evaluate(1), c.p[2].y, 1e-4f);
    }
}

TEST(CentripetalCatmullRom, FourCoincidentPointsGiveAConstantSegment)
{
    CubicSegment x, y;
    SetCentripetalCatmullRom(x, y, {5, 6}, {5, 6}, {5, 6}, {5, 6});
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        EXPECT_EQ(x.Evaluate(t), 5.0f);
        EXPECT_EQ(y.Evaluate(t), 6.0f);
    }
}

TEST(CubicSegment, EqualIntervalsGiveTheUniformTangents)
{
    CubicSegment uniform, nonUniform;
    uniform.SetUniformCatmullRom(1, 4, 9, 16);
    nonUniform.SetNonUniformCatmullRom(1, 4, 9, 16, 2, 2, 2);
    EXPECT_FLOAT_EQ(uniform.c1, 4.0f);
    EXPECT_FLOAT_EQ(nonUniform.c1, uniform.c1);
    EXPECT_FLOAT_EQ(nonUniform.c2, uniform.c2);
    EXPECT_FLOAT_EQ(nonUniform.c3, uniform.c3);
    // Hermite: c2 = -3*4 + 3*9 - 2*4 - 6 = 1, c3 = 8 - 18 + 4 + 6 = 0.
    EXPECT_FLOAT_EQ(uniform.c2, 1.0f);
    EXPECT_FLOAT_EQ(uniform.c3, 0.0f);
    EXPECT_FLOAT_EQ(uniform.Evaluate(0.5f), 4.0f + 2.0f + 0.25f);
}
