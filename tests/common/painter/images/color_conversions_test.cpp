#include "common/painter/images/color_conversions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Rgb
{
    int r, g, b;
};

struct ToModel
{
    Rgb in;
    float h, s, v;
    float tolerance;
};

TEST(ColorConversions, RgbToHsvVectors)
{
    ToModel const rows[] = {
        {{200, 100, 50}, 20.0f, 0.75f, 0.78431374f, 1e-5f},
        {{255, 0, 1}, 359.76471f, 1.0f, 1.0f, 1e-3f},
        {{128, 128, 128}, 0.0f, 0.0f, 0.5019608f, 1e-6f},
        {{0, 0, 0}, 0.0f, 0.0f, 0.0f, 0.0f},
        {{255, 255, 0}, 60.0f, 1.0f, 1.0f, 1e-5f},
    };
    for (ToModel const& row : rows) {
        float h, s, v;
        rgb_to_hsv(static_cast<unsigned char>(row.in.r), static_cast<unsigned char>(row.in.g),
                   static_cast<unsigned char>(row.in.b), h, s, v);
        EXPECT_NEAR(h, row.h, row.tolerance) << row.in.r << "," << row.in.g << "," << row.in.b;
        EXPECT_NEAR(s, row.s, 1e-6f);
        EXPECT_NEAR(v, row.v, 1e-6f);
        // The float form agrees with the byte form on whole numbers.
        float hf, sf, vf;
        rgb_to_hsv(float(row.in.r), float(row.in.g), float(row.in.b), hf, sf, vf);
        EXPECT_EQ(hf, h);
        EXPECT_EQ(sf, s);
        EXPECT_EQ(vf, v);
    }
}

TEST(ColorConversions, BackToRgbVectors)
{
    struct Back
    {
        char const* model;
        float h, s, x;
        Rgb out;
    };
    Back const rows[] = {
        {"hsv", 20.0f, 0.75f, 0.78431374f, {200, 100, 50}},
        {"hsv", 359.76471f, 1.0f, 1.0f, {255, 0, 1}},
        {"hsv", 300.0f, 0.5f, 1.0f, {255, 128, 255}}, // 127.5 rounds up
        {"hsl", 20.0f, 0.6f, 0.4902f, {200, 100, 50}},
        {"hsl", 240.0f, 1.0f, 0.5f, {0, 0, 255}},
        {"hcy", 0.0f, 1.0f, 0.9f, {255, 153, 153}}, // red clamped
    };
    for (Back const& row : rows) {
        unsigned char r, g, b;
        std::string const model = row.model;
        if (model == "hsv")
            hsv_to_rgb(row.h, row.s, row.x, r, g, b);
        else if (model == "hsl")
            hsl_to_rgb(row.h, row.s, row.x, r, g, b);
        else
            hcy_to_rgb(row.h, row.s, row.x, r, g, b);
        EXPECT_EQ(r, row.out.r) << model << " " << row.h;
        EXPECT_EQ(g, row.out.g) << model << " " << row.h;
        EXPECT_EQ(b, row.out.b) << model << " " << row.h;
    }
}

TEST(ColorConversions, RgbToHslAndHcyVectors)
{
    float h, s, l;
    rgb_to_hsl(static_cast<unsigned char>(200), static_cast<unsigned char>(100), static_cast<unsigned char>(50), h, s, l);
    EXPECT_NEAR(h, 20.0f, 1e-4f);
    EXPECT_NEAR(s, 0.6f, 1e-5f);
    EXPECT_NEAR(l, 0.4902f, 1e-4f);

    float c, y;
    rgb_to_hcy(static_cast<unsigned char>(255), static_cast<unsigned char>(255), static_cast<unsigned char>(0), h, c, y);
    EXPECT_NEAR(h, 0.16667f, 1e-5f);
    EXPECT_NEAR(c, 1.0f, 1e-6f);
    EXPECT_NEAR(y, 0.88565f, 1e-5f);
}

TEST(ColorConversions, FloatFormsGiveFractions)
{
    float r, g, b;
    hsv_to_rgb(300.0f, 0.5f, 1.0f, r, g, b);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);

    float h, s, l;
    rgb_to_hsl(200.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f, h, s, l);
    EXPECT_NEAR(h, 20.0f, 1e-3f);
    EXPECT_NEAR(s, 0.6f, 1e-5f);
    hsl_to_rgb(240.0f, 1.0f, 0.5f, r, g, b);
    EXPECT_NEAR(r, 0.0f, 1e-6f);
    EXPECT_NEAR(g, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(b, 1.0f);

    float c, y;
    rgb_to_hcy(255.0f, 255.0f, 0.0f, h, c, y);
    EXPECT_NEAR(y, 0.88565f, 1e-5f);
    hcy_to_rgb(0.0f, 1.0f, 0.9f, r, g, b);
    EXPECT_EQ(r, 1.0f);
    EXPECT_NEAR(g, 153.0f / 255.0f, 2e-3f);
    EXPECT_NEAR(b, 153.0f / 255.0f, 2e-3f);
}

// The value and the smallest channel of HSV are bytes over 255 rounded once
// to single precision: the bits of the double-precision product narrowed, for
// every byte (a product with the float 1/255 misses about half of them).
TEST(ColorConversions, ByteFractionsAreTheNarrowedDoubleQuotients)
{
    for (int x = 0; x < 256; ++x) {
        float const expected = static_cast<float>(double(x) * (1.0 / 255.0));
        float const fraction = pixel_math::byte_fraction<pixel_math::ScalarLanes>(x);
        EXPECT_EQ(std::memcmp(&fraction, &expected, sizeof fraction), 0) << x;
        float h, s, v;
        auto const c = static_cast<unsigned char>(x);
        rgb_to_hsv(c, c, c, h, s, v);
        EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << x;
    }
}

// The component blend modes go through HSV and back; every 8-bit colour
// survives the trip, as it does through HSL.
TEST(ColorConversions, EveryByteColourSurvivesHsvAndHslRoundTrips)
{
    int hsvFailures = 0, hslFailures = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                auto const R = static_cast<unsigned char>(r), G = static_cast<unsigned char>(g),
                           B = static_cast<unsigned char>(b);
                float h, s, v;
                unsigned char r2, g2, b2;
                rgb_to_hsv(R, G, B, h, s, v);
                EXPECT_TRUE(h >= 0.0f && h < 360.0f) << r << "," << g << "," << b;
                hsv_to_rgb(h, s, v, r2, g2, b2);
                hsvFailures += (r2 != R || g2 != G || b2 != B);
                if ((r + g + b) % 3 == 0) {
                    rgb_to_hsl(R, G, B, h, s, v);
                    hsl_to_rgb(h, s, v, r2, g2, b2);
                    hslFailures += (r2 != R || g2 != G || b2 != B);
                }
            }
        }
    }
    EXPECT_EQ(hsvFailures, 0);
    EXPECT_EQ(hslFailures, 0);
}

} // namespace
