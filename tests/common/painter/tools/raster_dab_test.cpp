#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/tools/mouse_pos_buffer.h"
#include "common/painter/tools/raster_dab.h"

using namespace raster_dab;

namespace {

float coverage(DabMask const& m, int dx, int dy) { return m.At(dx, dy); }

} // namespace

TEST(DabMask, TableCases)
{
    DabMask m;
    struct Row
    {
        char const* name;
        float size, hardness, opacity;
        // Cells at these distances along the x axis are flat (= opacity);
        // flatTo + 1 is below it; beyond the radius is 0.
        int flatTo;
    };
    // Hardness up to 1 spans the whole radius: only the centre is flat.
    Row const rows[] = {
        {"soft", 25, 0, 0.5f, 0},
        {"hardness 1 is the softest too", 25, 1, 0.5f, 0},
        {"hardness 5 at size 25: K 25, flat to 24", 25, 5, 1.0f, 24},
        {"size 4 limits hardness to 2: flat to 3", 4, 5, 0.8f, 3},
        {"hardness 3 at size 10.5: K 9, flat to 9", 10.5f, 3, 0.3f, 9},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        m.Generate(r.size, r.hardness, 0.0f, r.opacity, 0.0f);
        for (int d = 0; d <= r.flatTo; ++d) {
            EXPECT_EQ(coverage(m, d, 0), r.opacity) << d;
            EXPECT_EQ(coverage(m, 0, -d), r.opacity) << d;
        }
        EXPECT_LT(coverage(m, r.flatTo + 1, 0), r.opacity);
        int const e = int(r.size + 1);
        for (int dy = -e; dy <= e; ++dy) {
            for (int dx = -e; dx <= e; ++dx) {
                float const v = coverage(m, dx, dy);
                if (dx * dx + dy * dy > int(r.size * r.size))
                    EXPECT_EQ(v, 0.0f) << dx << "," << dy;
                EXPECT_EQ(v, coverage(m, -dx, dy));
                EXPECT_EQ(v, coverage(m, dy, dx));
                ASSERT_GE(v, 0.0f);
                ASSERT_LE(v, r.opacity);
            }
        }
    }

    // Hardness 5 at size 25: a rim one pixel wide.
    m.Generate(25, 5, 0.0f, 1.0f, 0.0f);
    EXPECT_GT(coverage(m, 24, 5), 0.0f); // distance 24.5
    EXPECT_LT(coverage(m, 24, 5), 1.0f);

    // Softest edge: the smoothstep over the whole radius, 0 at the rim.
    m.Generate(25, 0, 0.0f, 0.5f, 0.0f);
    float const f = 15.0f / 25.0f; // distance 10
    EXPECT_FLOAT_EQ(coverage(m, 10, 0), 0.5f * f * f * (3 - 2 * f));
    EXPECT_EQ(coverage(m, 25, 0), 0.0f);
    EXPECT_GT(coverage(m, 24, 0), 0.0f);

    // Size 1: the centre alone. Below size 2 the hardness limit r / 2 makes
    // K < 1, so even the centre stays on the smoothstep: f = K = 0.25.
    m.Generate(1, 0, 0.0f, 0.7f, 0.0f);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            EXPECT_EQ(coverage(m, dx, dy), dx == 0 && dy == 0 ? 0.7f * 0.15625f : 0.0f) << dx << "," << dy;
    // From size 2 on the centre is the opacity whatever the hardness.
    for (float hardness : {0.0f, 1.0f, 5.0f}) {
        m.Generate(2, hardness, 0.0f, 0.7f, 0.0f);
        EXPECT_EQ(coverage(m, 0, 0), 0.7f);
    }

    // Opacity 0: nothing anywhere.
    m.Generate(30, 2, 0.0f, 0.0f, 0.0f);
    for (int d = -31; d <= 31; ++d)
        EXPECT_EQ(coverage(m, d, 0), 0.0f);

    // The eraser's keep form: 1 - q S inside, 1 outside.
    m.Generate(30.5f, 0, 1.0f, -0.3f, 1.0f);
    EXPECT_FLOAT_EQ(coverage(m, 0, 0), 0.7f);
    EXPECT_EQ(coverage(m, 31, 0), 1.0f);
    EXPECT_EQ(coverage(m, 30, 6), 1.0f); // 936 > trunc(930.25)
    EXPECT_LT(coverage(m, 30, 5), 1.0f); // 925: inside
}

TEST(DabMask, SizesBeyondTheTableAreLimited)
{
    DabMask m;
    m.Generate(1000.0f, 0, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(coverage(m, 0, 0), 1.0f);
    EXPECT_GT(coverage(m, 248, 0), 0.0f);
    EXPECT_EQ(dab_radius(1000.0f), MAX_RADIUS);
    EXPECT_EQ(dab_radius(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    m.Generate(std::numeric_limits<float>::quiet_NaN(), 0, 0.0f, 1.0f, 0.0f);
}

TEST(DitherNoise, StaysWithinTwoThousandthsAndRepeatsForASeed)
{
    DitherNoise a, b;
    a.Seed(42);
    b.Seed(42);
    double sum = 0;
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        float const v = a.Dither(0.5f);
        EXPECT_EQ(v, b.Dither(0.5f));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    EXPECT_GE(lo, 0.498f);
    EXPECT_LE(hi, 0.502f);
    EXPECT_LT(lo, 0.4985f); // the whole span is used
    EXPECT_GT(hi, 0.5015f);
    EXPECT_NEAR(sum / 20000, 0.5, 1e-4);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LE(a.Next(), 0x7FFFFFFFu);
        EXPECT_GE(a.Dither(0.0f), 0.0f);
        EXPECT_LE(a.Dither(1.0f), 1.0f);
    }
    b.Seed(43);
    a.Seed(42);
    EXPECT_NE(a.Next(), b.Next());
}

TEST(CatmullRom, PassesThroughTheInnerPointsAndIsStraightOnALine)
{
    MousePosBuffer p(4, 4, Coord2d<float>(0, 0));
    for (Coord2d<float> q : {Coord2d<float>(0, 0), Coord2d<float>(10, 5), Coord2d<float>(20, 10),
                             Coord2d<float>(30, 15)})
        p.Push(q);
    EXPECT_EQ(catmull_rom(p, 0.0f), Coord2d<float>(10, 5));
    Coord2d<float> const end = catmull_rom(p, 1.0f);
    EXPECT_FLOAT_EQ(end.x, 20.0f);
    EXPECT_FLOAT_EQ(end.y, 10.0f);
    for (int i = 0; i < SAMPLES_PER_STEP; i += 111) {
        Coord2d<float> const s = catmull_rom(p, sample_t(i));
        EXPECT_NEAR(s.x, 10 + 10 * sample_t(i), 1e-4);
        EXPECT_NEAR(s.y, 5 + 5 * sample_t(i), 1e-4);
    }
    // A bend: the curve leaves p1 toward p2 - p0.
    p.Push(Coord2d<float>(20, 30));
    Coord2d<float> const near = catmull_rom(p, 0.01f);
    EXPECT_GT(near.x, 20.0f);
    EXPECT_GT(near.y, 10.0f);
}

TEST(MousePosBuffer, KeepsTheLastPositionsOldestFirstWithoutGrowing)
{
    MousePosBuffer p(4, 4, Coord2d<float>(0, 0));
    EXPECT_EQ(p.Size(), 4u);
    for (int i = 1; i <= 10; ++i)
        p.Push(Coord2d<float>(float(i), 0));
    EXPECT_EQ(p.Size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p[i].x, float(7 + i));
    p.Fill(Coord2d<float>(3, 4));
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p[i], Coord2d<float>(3, 4));

    MousePosBuffer growing(3, 1, Coord2d<float>(1, 1));
    growing.Push(Coord2d<float>(2, 2));
    EXPECT_EQ(growing.Size(), 2u);
    EXPECT_EQ(growing[1], Coord2d<float>(2, 2));
}

TEST(RasterDab, OffsetsInsideFollowTruncation)
{
    struct Row
    {
        float c, r;
        int limit;
        int first, last;
    };
    Row const rows[] = {
        {10.5f, 3, 100, -3, 3},
        {1.5f, 3, 100, -2, 3},   // -2 + 1.5 = -0.5 truncates to pixel 0
        {0.0f, 3, 100, 0, 3},    // -1 + 0 is -1: outside
        {98.5f, 3, 100, -3, 1},  // 99.5 is pixel 99, 100.5 is outside
        {50.0f, 2.5f, 100, -2, 2},
        {-10.0f, 3, 100, 0, -1},
        {5.0f, 3, 0, -3, -4},
    };
    for (Row const& r : rows) {
        OffsetRange const o = offsets_inside(r.c, r.r, r.limit);
        if (r.first > r.last) {
            EXPECT_GT(o.first, o.last) << r.c;
            continue;
        }
        EXPECT_EQ(o.first, r.first) << r.c;
        EXPECT_EQ(o.last, r.last) << r.c;
    }
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
        OffsetRange const o = offsets_inside(bad, 5, 100);
        EXPECT_GT(o.first, o.last);
        BoundingBox<int> box(0, 0, 10, 10);
        EXPECT_FALSE(grow_by_dab(box, Coord2d<float>(bad, 1), 5));
        EXPECT_EQ(box, BoundingBox<int>(0, 0, 10, 10));
    }
    BoundingBox<int> box(99, 99, 0, 0);
    EXPECT_TRUE(grow_by_dab(box, Coord2d<float>(10.5f, 20.25f), 3));
    EXPECT_EQ(box, BoundingBox<int>(6, 16, 14, 24));
}

TEST(RasterDab, PositionsMapThroughTheViewInDouble)
{
    AffineTransformMapper m;
    m.m11 = 2;
    m.m12 = 0.5;
    m.m21 = -1;
    m.m22 = 3;
    m.dx = 10;
    m.dy = -4;
    Coord2d<float> const p = map_position(m, Coord2d<float>(3, 2));
    EXPECT_EQ(p, Coord2d<float>(2 * 3 - 1 * 2 + 10, 0.5f * 3 + 3 * 2 - 4));
}
