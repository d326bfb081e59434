#include "parameters/color_a.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ColorA, LayoutIsTheLittleEndianWordAARRGGBB)
{
    ColorA8 const c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(color_to_word(c), 0x44332211u);
    EXPECT_EQ(word_to_color(0xAABBCCDDu), ColorA8(0xDD, 0xCC, 0xBB, 0xAA));
    unsigned char bytes[4];
    std::memcpy(bytes, static_cast<void const*>(&c), 4);
    EXPECT_EQ(bytes[0], 0x11); // blue first
    EXPECT_EQ(bytes[3], 0x44); // alpha last
}

TEST(ColorA, StraightToPremultiplied)
{
    struct Row
    {
        ColorA8 in;
        ColorA8P out;
    };
    Row const rows[] = {
        {{200, 100, 50, 128}, {100, 50, 25, 128}},
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{77, 200, 3, 0}, {0, 0, 0, 0}},
        {{255, 1, 0, 1}, {1, 0, 0, 1}},
        {{128, 127, 129, 2}, {1, 1, 1, 2}},
    };
    for (Row const& row : rows) {
        ColorA8P p;
        p = row.in;
        EXPECT_EQ(p, row.out) << row.in;
        EXPECT_EQ(ColorA8P(row.in), row.out) << row.in;
    }
    // No channel ends above alpha, for every straight value and alpha.
    for (int a = 0; a < 256; ++a) {
        for (int v = 0; v < 256; ++v) {
            ColorA8P const p = ColorA8(v, v, v, a);
            ASSERT_LE(p.b, p.a) << v << " " << a;
        }
    }
    ColorA8P same(1, 2, 3, 4);
    ColorA8P const& itself = same;
    same = itself;
    EXPECT_EQ(same, ColorA8P(1, 2, 3, 4));
}

} // namespace
