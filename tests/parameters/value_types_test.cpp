#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <type_traits>
#include <sstream>

#include "parameters/bounding_box.h"
#include "parameters/color_a.h"
#include "parameters/coord2d.h"
#include "parameters/singleton.h"

namespace {

TEST(ColorA, StoredBlueGreenRedAlphaAsOneLittleEndianWord)
{
    static_assert(std::is_same<ColorA8, ColorA<unsigned char, false>>::value, "the straight 8-bit colour");
    ColorA8 const c(0x33, 0x22, 0x11, 0x80); // blue, green, red, alpha
    unsigned char bytes[4];
    std::memcpy(bytes, static_cast<void const*>(&c), 4);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[3], 0x80);
    EXPECT_EQ(color_to_word(c), 0x80112233u);
    EXPECT_EQ(word_to_color(0x80112233u), c);
    EXPECT_NE(c, ColorA8(0x33, 0x22, 0x11, 0x81));
    // Premultiplying keeps alpha and never lets a channel exceed it.
    ColorA8P const p = c;
    EXPECT_EQ(p.a, 0x80);
    EXPECT_LE(p.b, p.a);
    EXPECT_EQ(premultiply(ColorA8(255, 255, 255, 255)), ColorA8P(255, 255, 255, 255));
    EXPECT_EQ(premultiply(ColorA8(200, 100, 50, 0)), ColorA8P(0, 0, 0, 0));
}

TEST(BoundingBox, EmptyBoxIsTheUnionIdentity)
{
    BoundingBox<int> b;
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.x0, INT_MAX);
    EXPECT_EQ(b.y0, INT_MAX);
    EXPECT_EQ(b.x1, INT_MIN);
    EXPECT_EQ(b.y1, INT_MIN);
    EXPECT_EQ(b.Width(), 0);

    b.Add(3, 4);
    EXPECT_EQ(b, BoundingBox<int>(3, 4, 3, 4));
    EXPECT_EQ(b.Width(), 1);
    EXPECT_EQ(b.Height(), 1);

    BoundingBox<int> c;
    c.Add(b);
    EXPECT_EQ(c, b);
    c.Add(BoundingBox<int>());
    EXPECT_EQ(c, b);
}

TEST(BoundingBox, UnionAndIntersectionTable)
{
    struct Row { BoundingBox<int> a, b, uni, inter; };
    Row const rows[] = {
        {{0, 0, 9, 9}, {5, 5, 20, 7}, {0, 0, 20, 9}, {5, 5, 9, 7}},
        {{0, 0, 1, 1}, {3, 3, 4, 4}, {0, 0, 4, 4}, {}},
        {{-5, -5, -1, -1}, {-1, -1, 0, 0}, {-5, -5, 0, 0}, {-1, -1, -1, -1}},
    };
    for (auto const& r : rows) {
        BoundingBox<int> u = r.a;
        u.Add(r.b);
        EXPECT_EQ(u, r.uni);
        EXPECT_EQ(r.a.Intersected(r.b), r.inter);
        EXPECT_EQ(r.a.Intersected(r.b).IsEmpty(), r.inter.IsEmpty());
    }
}

TEST(Coord2d, EqualityAndText)
{
    EXPECT_EQ(Coord2f(1.5f, -2.f), Coord2f(1.5f, -2.f));
    EXPECT_NE(Coord2i(1, 2), Coord2i(2, 1));
    std::ostringstream os;
    os << Coord2i(3, -4);
    EXPECT_EQ(os.str(), "[3, -4]");
}

struct Counter { int n = 0; };

TEST(Singleton, OneInstance)
{
    Singleton<Counter>::GetInstance().n = 7;
    EXPECT_EQ(Singleton<Counter>::GetInstance().n, 7);
    EXPECT_EQ(&Singleton<Counter>::GetInstance(), &Singleton<Counter>::GetInstance());
}

} // namespace
