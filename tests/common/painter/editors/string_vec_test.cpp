#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/editors/string_vec.h"

namespace {

constexpr int N = StringVec::CAPACITY;

// Distinct values in every array, all 301 entries.
StringVec sample()
{
    StringVec s;
    for (int i = 0; i < N; ++i) {
        s.x[i] = float(i) * 1.5f - 40.0f;
        s.y[i] = float(i % 17) * 3.0f + 2.0f;
        s.vx[i] = float(i % 5) - 2.0f;
        s.vy[i] = 0.25f * float(i % 7);
        s.mass[i] = 50.0f + float(i);
    }
    return s;
}

void expect_arrays_near(StringVec const& a, StringVec const& b, float tolerance)
{
    for (int i = 0; i < N; ++i) {
        ASSERT_NEAR(a.x[i], b.x[i], tolerance) << i;
        ASSERT_NEAR(a.y[i], b.y[i], tolerance) << i;
        ASSERT_NEAR(a.vx[i], b.vx[i], tolerance) << i;
        ASSERT_NEAR(a.vy[i], b.vy[i], tolerance) << i;
        ASSERT_EQ(a.mass[i], b.mass[i]) << i;
    }
}

} // namespace

TEST(StringVec, DefaultIsFullAndZero)
{
    StringVec const s;
    EXPECT_EQ(s.mCount, N);
    for (int i = 0; i < N; ++i)
        ASSERT_TRUE(s.x[i] == 0 && s.y[i] == 0 && s.vx[i] == 0 && s.vy[i] == 0 && s.mass[i] == 0) << i;
}

TEST(StringVec, CountsFromOutsideAreClampedOnAssignment)
{
    // A stored stroke may carry any count; nothing may read past the arrays.
    struct Case
    {
        int stored;
        int kept;
    } const cases[] = {{-5, 0}, {0, 0}, {1, 1}, {300, 300}, {301, 301}, {302, 301}, {1 << 30, 301}};
    StringVec const source = sample();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored);
        StringVec stored = source;
        stored.mCount = c.stored;
        StringVec s;
        s = stored;
        EXPECT_EQ(s.mCount, c.kept);
        EXPECT_EQ(StringVec(stored).mCount, c.kept);
        EXPECT_EQ(StringVec(stored, AffineTransformMapper()).mCount, c.kept);
        // The readers of the first count particles stay inside the arrays
        // even when the count is written directly.
        stored.GetBoundingBox();
        stored.GetBoundingBoxRotated(Coord2d<int>(0, 0), true, 0.5f);
        stored.MapPositions(AffineTransformMapper());
        EXPECT_TRUE(stored == stored);
        std::ostringstream os;
        os << stored;
    }
}

TEST(StringVec, EqualityLooksOnlyBelowTheCount)
{
    StringVec a = sample(), b = sample();
    a.mCount = b.mCount = 10;
    EXPECT_TRUE(a == b);
    b.mass[10] = -1.0f;
    b.x[300] = 1e9f;
    EXPECT_TRUE(a == b);
    b.vy[9] += 1.0f;
    EXPECT_FALSE(a == b);
    b = a;
    b.mCount = 11;
    EXPECT_FALSE(a == b);
    a.mCount = 0;
    b.mCount = 0;
    b.x[0] = 99.0f;
    EXPECT_TRUE(a == b);

    // Onto itself: nothing changes.
    StringVec c = sample();
    StringVec const before = c;
    StringVec& alias = c;
    c = alias;
    expect_arrays_near(c, before, 0.0f);
}

TEST(StringVec, TransformMapsPositionsAndScalesVelocitiesWithoutTurningThem)
{
    AffineTransformMapper t;
    t.m11 = 0.0;
    t.m12 = 2.0;
    t.m21 = -2.0;
    t.m22 = 0.0;
    t.dx = 10.0;
    t.dy = -3.0;
    t.sx = 2.0;
    StringVec source = sample();
    source.mCount = 4;
    StringVec const mapped(source, t);
    auto const positions = source.MapPositions(t);
    for (int i = 0; i < N; ++i) {
        float const ex = float(-2.0 * source.y[i] + 10.0), ey = float(2.0 * source.x[i] - 3.0);
        ASSERT_EQ(mapped.x[i], ex) << i;
        ASSERT_EQ(mapped.y[i], ey) << i;
        ASSERT_EQ(mapped.vx[i], source.vx[i] * 2.0f) << i;
        ASSERT_EQ(mapped.vy[i], source.vy[i] * 2.0f) << i;
        ASSERT_EQ(mapped.mass[i], source.mass[i]) << i;
        if (i < 4)
            ASSERT_EQ(positions[i], Coord2d<float>(ex, ey)) << i;
        else
            ASSERT_EQ(positions[i], Coord2d<float>(0.0f, 0.0f)) << i;
    }
}

TEST(StringVec, BoxesCoverTheParticlesInUse)
{
    StringVec s;
    s.mCount = 0;
    EXPECT_EQ(s.GetBoundingBox(), BoundingBox<float>(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX));
    EXPECT_EQ(s.GetBoundingBoxRotated(Coord2d<int>(0, 0), false, 1.0f),
              BoundingBox<float>(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX));

    s.mCount = 3;
    float const xs[] = {10, 14, 12}, ys[] = {5, 9, 1};
    for (int i = 0; i < 3; ++i) {
        s.x[i] = xs[i];
        s.y[i] = ys[i];
    }
    s.x[3] = 1000.0f;
    EXPECT_EQ(s.GetBoundingBox(), BoundingBox<float>(10, 1, 14, 9));
    EXPECT_EQ(s.GetBoundingBoxRotated(Coord2d<int>(10, 5), false, 0.0f), BoundingBox<float>(0, -4, 4, 4));
    EXPECT_EQ(s.GetBoundingBoxRotated(Coord2d<int>(10, 5), true, 0.0f), BoundingBox<float>(-2, -4, 2, 4));
    // A quarter turn: (dx, dy) goes to (-dy, dx).
    BoundingBox<float> const turned = s.GetBoundingBoxRotated(Coord2d<int>(10, 5), false, float(M_PI / 2));
    EXPECT_NEAR(turned.x0, -4.0f, 1e-5f);
    EXPECT_NEAR(turned.x1, 4.0f, 1e-5f);
    EXPECT_NEAR(turned.y0, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.y1, 4.0f, 1e-5f);
}

TEST(StringVec, EditingActsOnEveryParticle)
{
    StringVec const source = sample();
    Coord2d<float> const centre(7.0f, -3.0f);

    // Identities.
    {
        StringVec s = source;
        s.ScaleAxis(2, 3.0f, 0.7f, centre);
        expect_arrays_near(s, source, 1e-4f);
        s.RotateScale(1.0f, 0.0f, centre);
        expect_arrays_near(s, source, 1e-4f);
    }
    // Move: positions only.
    {
        StringVec s = source;
        s.MoveBy(Coord2d<float>(2.0f, -1.0f));
        for (int i = 0; i < N; ++i) {
            ASSERT_EQ(s.x[i], source.x[i] + 2.0f);
            ASSERT_EQ(s.y[i], source.y[i] - 1.0f);
            ASSERT_EQ(s.vx[i], source.vx[i]);
        }
    }
    // Halving with a quarter turn: p' = c + R((p - c) / 2), v' = R(v / 2).
    {
        StringVec s = source;
        s.RotateScale(2.0f, float(M_PI / 2), centre);
        for (int i = 0; i < N; ++i) {
            ASSERT_NEAR(s.x[i], centre.x - (source.y[i] - centre.y) / 2, 1e-4f) << i;
            ASSERT_NEAR(s.y[i], centre.y + (source.x[i] - centre.x) / 2, 1e-4f) << i;
            ASSERT_NEAR(s.vx[i], -source.vy[i] / 2, 1e-5f) << i;
            ASSERT_NEAR(s.vy[i], source.vx[i] / 2, 1e-5f) << i;
        }
    }
    // One axis of a frame turned a quarter: axis 0 there is y here.
    struct Case
    {
        int axis;
        float fx, fy;
    } const cases[] = {{0, 1.0f, 0.5f}, {1, 0.5f, 1.0f}, {-1, 0.5f, 0.5f}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.axis);
        StringVec s = source;
        s.ScaleAxis(c.axis, 2.0f, float(M_PI / 2), centre);
        for (int i = 0; i < N; ++i) {
            ASSERT_NEAR(s.x[i], centre.x + (source.x[i] - centre.x) * c.fx, 1e-4f) << i;
            ASSERT_NEAR(s.y[i], centre.y + (source.y[i] - centre.y) * c.fy, 1e-4f) << i;
            ASSERT_NEAR(s.vx[i], source.vx[i] * c.fx, 1e-5f) << i;
            ASSERT_NEAR(s.vy[i], source.vy[i] * c.fy, 1e-5f) << i;
        }
    }
}

TEST(StringVec, PrintsOneLinePerParticleInUse)
{
    StringVec s = sample();
    s.mCount = 2;
    std::ostringstream os;
    os << s;
    EXPECT_EQ(os.str(), "[0]\t-40\t2\t-2\t0\t50\n[1]\t-38.5\t5\t-1\t0.25\t51\n");
}
