#include <gtest/gtest.h>

#include "common/core/color_qt.h"

TEST(ColorQt, StraightColoursRoundTrip)
{
    ColorA8 const colours[] = {ColorA8(0, 0, 0, 0), ColorA8(10, 20, 30, 40), ColorA8(255, 255, 255, 255)};
    for (ColorA8 const& c : colours) {
        QColor const q = color_to_qcolor(c);
        EXPECT_EQ(q.red(), c.r);
        EXPECT_EQ(q.green(), c.g);
        EXPECT_EQ(q.blue(), c.b);
        EXPECT_EQ(q.alpha(), c.a);
        EXPECT_EQ(qcolor_to_color(q), c);
    }
    // Named colours and an invalid one, which reads as opaque black.
    EXPECT_EQ(qcolor_to_color(QColor("#FFFFFF")), ColorA8(255, 255, 255, 255));
    EXPECT_EQ(qcolor_to_color(QColor("#80ff0000")), ColorA8(0, 0, 255, 128));
    EXPECT_EQ(qcolor_to_color(QColor("no such colour")), ColorA8(0, 0, 0, 255));
}

TEST(ColorQt, PremultipliedColoursAreDividedByAlpha)
{
    struct Row { ColorA8P in; int r, g, b, a; };
    Row const rows[] = {
        {ColorA8P(0, 0, 128, 128), 255, 0, 0, 128},
        {ColorA8P(10, 20, 30, 0), 0, 0, 0, 0},
        {ColorA8P(50, 100, 200, 255), 200, 100, 50, 255},
        {ColorA8P(1, 1, 1, 3), 85, 85, 85, 3},
    };
    for (Row const& r : rows) {
        QColor const q = color_premultiplied_to_qcolor(r.in);
        EXPECT_EQ(q.red(), r.r);
        EXPECT_EQ(q.green(), r.g);
        EXPECT_EQ(q.blue(), r.b);
        EXPECT_EQ(q.alpha(), r.a);
    }
}

TEST(ColorQt, ColoursMatchInTheModelEitherIsHeldIn)
{
    struct Row { QColor a, b; bool match; };
    QColor const red(200, 10, 10);
    Row const rows[] = {
        {red, QColor(200, 10, 10, 3), true},       // alpha is not compared
        {red, QColor(201, 10, 10), false},
        {red, red.toHsl(), true},                  // compared in HSL
        {red, red.toHsv(), true},
        {QColor::fromHslF(0.5, 0.5, 0.5), QColor::fromHslF(0.5, 0.5, 0.501), true}, // same 8-bit lightness
        {QColor::fromHslF(0.5, 0.5, 0.5), QColor::fromHslF(0.5, 0.5, 0.51), false},
        {QColor(), QColor(0, 0, 0), true},         // invalid reads as zeros
        {QColor(), QColor(0, 0, 1), false},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(colors_match(r.a, r.b), r.match) << r.a.name().toStdString() << " " << r.b.name().toStdString();
        EXPECT_EQ(colors_match(r.b, r.a), r.match);
    }
}
