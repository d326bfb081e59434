#include "blend_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using CM = ColorMixMode;

struct Vector
{
    CM::Enum mode;
    ColorA8P src;
    ColorA8P dst;
    float opacity;
    ColorA8P expected;
};

// Colours are (blue, green, red, alpha).
TEST(ColorBlending, ExampleVectors)
{
    ColorA8P const grey(100, 100, 100, 255);
    Vector const rows[] = {
        {CM::NORMAL, {10, 20, 30, 40}, {100, 50, 20, 200}, 1.0f, {94, 62, 47, 209}},
        {CM::NORMAL, {10, 20, 30, 40}, {100, 50, 20, 200}, 0.5f, {97, 56, 33, 204}},
        {CM::NORMAL, {10, 20, 30, 40}, {0, 0, 0, 0}, 0.5f, {5, 10, 15, 20}},
        {CM::SUBTRACTIVE, {100, 100, 100, 255}, {0, 0, 0, 0}, 1.0f, {100, 100, 100, 255}},
        {CM::ADDITIVE, {100, 100, 100, 255}, {200, 200, 200, 255}, 1.0f, {255, 255, 255, 255}},
        {CM::SUBTRACTIVE, {100, 100, 100, 255}, {200, 100, 50, 255}, 1.0f, {100, 0, 0, 255}},
        {CM::MULTIPLY, {128, 128, 128, 255}, {200, 100, 50, 255}, 1.0f, {100, 50, 25, 255}},
        {CM::SCREEN, {128, 128, 128, 255}, {200, 100, 50, 255}, 1.0f, {228, 178, 153, 255}},
        {CM::DIFFERENCE, {128, 128, 128, 255}, {200, 100, 50, 255}, 1.0f, {72, 28, 78, 255}},
        {CM::HARD_MIX, {128, 128, 128, 255}, {200, 100, 50, 255}, 1.0f, {255, 0, 0, 255}},
        {CM::HARD_MIX, {128, 128, 128, 255}, {127, 128, 0, 255}, 1.0f, {255, 255, 0, 255}},
        {CM::COLOR_DODGE, {255, 255, 255, 255}, {10, 0, 0, 255}, 1.0f, {255, 0, 0, 255}},
        {CM::COLOR_BURN, {0, 0, 0, 255}, {254, 255, 255, 255}, 1.0f, {0, 255, 255, 255}},
        {CM::VIVID_LIGHT, {0, 0, 0, 128}, {100, 50, 0, 200}, 1.0f, {0, 0, 0, 228}},
        {CM::COLOR_BURN, {0, 0, 0, 128}, {100, 50, 0, 200}, 1.0f, {50, 25, 0, 228}},
        {CM::HUE, {255, 0, 0, 255}, grey, 1.0f, grey},
        {CM::LUMINOSITY, {0, 0, 255, 255}, grey, 1.0f, {255, 255, 255, 255}},
        {CM::LUMINOSITY, {0, 0, 255, 255}, grey, 0.5f, {178, 178, 178, 255}},
        {CM::COLOR, {200, 100, 0, 255}, {50, 60, 70, 200}, 1.0f, {67, 39, 13, 200}},
        {CM::SATURATION, {200, 100, 0, 255}, {50, 60, 70, 200}, 1.0f, {9, 40, 70, 200}},
        {CM::HUE, {200, 100, 0, 255}, {0, 0, 0, 0}, 1.0f, {0, 0, 0, 0}},
        {CM::SATURATION, {200, 100, 0, 255}, {0, 0, 0, 0}, 1.0f, {0, 0, 0, 0}},
        {CM::COLOR, {200, 100, 0, 255}, {0, 0, 0, 0}, 1.0f, {0, 0, 0, 0}},
        {CM::LUMINOSITY, {200, 100, 0, 255}, {0, 0, 0, 0}, 1.0f, {0, 0, 0, 0}},
    };
    for (Vector const& r : rows)
        EXPECT_EQ(mix_one(r.mode, r.dst, r.src, r.opacity), r.expected)
            << mode_name(r.mode) << " src " << r.src << " dst " << r.dst << " opacity " << r.opacity;
}

// COLOR_DODGE of white keeps 0 and saturates every other channel; COLOR_BURN
// of black keeps 255 and zeroes every other channel.
TEST(ColorBlending, DodgeAndBurnOfWhiteAndBlack)
{
    for (int v = 0; v < 256; ++v) {
        auto const c = static_cast<unsigned char>(v);
        ColorA8P const dodge = mix_one(CM::COLOR_DODGE, ColorA8P(c, c, c, 255), ColorA8P(255, 255, 255, 255), 1.0f);
        EXPECT_EQ(dodge.b, v == 0 ? 0 : 255) << v;
        ColorA8P const burn = mix_one(CM::COLOR_BURN, ColorA8P(c, c, c, 255), ColorA8P(0, 0, 0, 255), 1.0f);
        EXPECT_EQ(burn.b, v == 255 ? 255 : 0) << v;
    }
}

TEST(ColorBlending, TransparentSourceChangesNothingInEveryMode)
{
    std::mt19937 rng(7);
    ColorA8P const garbage(200, 13, 77, 0);
    for (int mode = 0; mode < CM::COUNT; ++mode) {
        for (int i = 0; i < 200; ++i) {
            ColorA8P const d = random_premultiplied(rng);
            for (float opacity : {1.0f, 0.5f, 0.0f})
                EXPECT_EQ(mix_one(CM::Enum(mode), d, garbage, opacity), d) << mode_name(mode);
        }
        // An alpha that the opacity scales to 0 changes a visible destination neither.
        EXPECT_EQ(mix_one(CM::Enum(mode), ColorA8P(10, 20, 30, 40), ColorA8P(1, 1, 1, 1), 0.3f), ColorA8P(10, 20, 30, 40))
            << mode_name(mode);
    }
}

TEST(ColorBlending, RandomPixelsStayPremultipliedAndComponentModesKeepAlpha)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int mode = 0; mode < CM::COUNT; ++mode) {
        for (int i = 0; i < 4000; ++i) {
            ColorA8P const d = random_premultiplied(rng);
            ColorA8P const s = random_premultiplied(rng);
            float const opacity = i % 2 ? 1.0f : unit(rng);
            ColorA8P const out = mix_one(CM::Enum(mode), d, s, opacity);
            ASSERT_LE(out.b, out.a) << mode_name(mode) << " src " << s << " dst " << d << " op " << opacity;
            ASSERT_LE(out.g, out.a) << mode_name(mode) << " src " << s << " dst " << d << " op " << opacity;
            ASSERT_LE(out.r, out.a) << mode_name(mode) << " src " << s << " dst " << d << " op " << opacity;
            if (!CM::IsSeparable(mode)) {
                ASSERT_EQ(out.a, d.a) << mode_name(mode);
            }
        }
    }
}

// Opacities of 1 and more and NaN apply the source unscaled; below 0 counts as 0.
TEST(ColorBlending, OpacityOutsideTheUnitRange)
{
    ColorA8P const d(100, 50, 20, 200), s(10, 20, 30, 40);
    for (int mode = 0; mode < CM::COUNT; ++mode) {
        auto const m = CM::Enum(mode);
        ColorA8P const full = mix_one(m, d, s, 1.0f);
        EXPECT_EQ(mix_one(m, d, s, 3.0f), full) << mode_name(mode);
        EXPECT_EQ(mix_one(m, d, s, std::numeric_limits<float>::quiet_NaN()), full) << mode_name(mode);
        EXPECT_EQ(mix_one(m, d, s, -2.0f), mix_one(m, d, s, 0.0f)) << mode_name(mode);
        EXPECT_EQ(mix_one(m, d, s, 0.0f), d) << mode_name(mode);
    }
}

// Every row loop of every instruction set, direct and sampled, with and
// without opacity, equals the per-pixel functor, also for bytes that are not
// premultiplied, and for row lengths that leave a partial vector.
TEST(ColorBlending, RowLoopsOfEveryInstructionSetEqualThePerPixelFunctor)
{
    std::mt19937 rng(3);
    std::size_t const n = 1000 + 13;
    std::vector<ColorA8> src = test_pixels(rng, 3 * n);
    std::vector<ColorA8> const dst0 = test_pixels(rng, n);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = 0; i < 3 * n; i += 17)
        src[i] = ColorA8(byte(rng), byte(rng), byte(rng), byte(rng));
    for (mix_rows::InstructionSet set : supported_instruction_sets()) {
        mix_rows::Table const table = table_of(set);
        for (int mode = 0; mode < CM::COUNT; ++mode) {
            // Opacities whose byte scaling rounds near halves, one whose
            // scaling is a multiply-add but no rounding multiply (0.26), one
            // with no integer form (0.21), and the ends.
            for (float opacity : {1.0f, 0.37f, 0.7f, 0.5f, 0.26f, 0.21f, 0.0f, 0.99999994f}) {
                int const scaled = opacity < 1.0f ? 1 : 0;
                for (int step : {0, 1, 3}) {
                    std::vector<ColorA8> dst = dst0;
                    if (step == 0)
                        table.direct[mode][scaled](dst.data(), src.data(), int(n), opacity);
                    else
                        table.sampled[mode][scaled](dst.data(), src.data(), step, int(n), opacity);
                    for (std::size_t i = 0; i < n; ++i) {
                        ColorA8 const s = src[step == 0 ? i : i * std::size_t(step)];
                        ColorA8P const expected = mix_one(CM::Enum(mode), ColorA8P(dst0[i].b, dst0[i].g, dst0[i].r, dst0[i].a),
                                                          ColorA8P(s.b, s.g, s.r, s.a), opacity);
                        ASSERT_EQ(ColorA8P(dst[i].b, dst[i].g, dst[i].r, dst[i].a), expected)
                            << mix_rows::to_string(set) << " " << mode_name(mode) << " opacity " << opacity << " step "
                            << step << " pixel " << i << " src " << s << " dst " << dst0[i];
                    }
                }
            }
        }
    }
}

// The low halves of OVERLAY and HARD_LIGHT take a fused multiply-add where
// the instruction set has one and a double-precision sum elsewhere; the two
// must round alike on every pair of channels, for alphas at the ends, near
// the middle and between.
TEST(ColorBlending, LowHalfOfOverlayAndHardLightRoundsOnceOnEveryPairOfChannels)
{
    using pixel_math::k;
    int const alphas[] = {0, 1, 2, 3, 64, 127, 128, 129, 200, 253, 254, 255};
    int mismatches = 0;
    for (int sa : alphas) {
        for (int da : alphas) {
            float const a = float(sa) * k, b = float(da) * k;
            for (int s = 0; s < 256; ++s) {
                for (int d = 0; d < 256; ++d) {
                    float const base = float(s) * (1.0f - b) + float(d) * (1.0f - a);
                    float const sd = float(s * d);
                    float const fused = std::fma(sd, pixel_math::k2, base);
                    float const v = ColorBlending::plus_double_k_product<pixel_math::ScalarLanes>(base, sd);
                    mismatches += std::memcmp(&v, &fused, sizeof v) != 0;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The row loops of NORMAL and ADDITIVE work in integers; they must give the
// float formula's bits for every source alpha, source channel and
// destination channel, and for every pair of alphas.
TEST(ColorBlending, IntegerRowsOfNormalAndAdditiveMatchTheFloatFormulaOnEveryByte)
{
    // Channels: (sa, s, d) exhaustively, the three colour channels taking
    // different s; the destination opaque.
    std::size_t const n = 256 * 256 * 256;
    std::vector<ColorA8> src(n), dst0(n);
    for (int sa = 0; sa < 256; ++sa)
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d) {
                std::size_t const i = (std::size_t(sa) << 16) | (std::size_t(s) << 8) | std::size_t(d);
                src[i] = ColorA8(s, (s + 85) & 255, (s + 170) & 255, sa);
                dst0[i] = ColorA8(d, (d + 40) & 255, (d + 200) & 255, 255);
            }
    // Alphas: every (sa, da) pair with premultiplied channels.
    std::vector<ColorA8> asrc(65536), adst0(65536);
    for (int sa = 0; sa < 256; ++sa)
        for (int da = 0; da < 256; ++da) {
            std::size_t const i = std::size_t(sa) * 256 + std::size_t(da);
            asrc[i] = ColorA8(sa / 2, sa / 3, sa, sa);
            adst0[i] = ColorA8(da, da / 5, da / 2, da);
        }
    // The reference once, for both modes.
    for (CM::Enum mode : {CM::NORMAL, CM::ADDITIVE}) {
        std::vector<ColorA8> expected(n), aexpected(65536);
        for (std::size_t i = 0; i < n; ++i) {
            ColorA8P const e = mix_one(mode, ColorA8P(dst0[i].b, dst0[i].g, dst0[i].r, dst0[i].a),
                                       ColorA8P(src[i].b, src[i].g, src[i].r, src[i].a), 1.0f);
            expected[i] = ColorA8(e.b, e.g, e.r, e.a);
        }
        for (std::size_t i = 0; i < 65536; ++i) {
            ColorA8P const e = mix_one(mode, ColorA8P(adst0[i].b, adst0[i].g, adst0[i].r, adst0[i].a),
                                       ColorA8P(asrc[i].b, asrc[i].g, asrc[i].r, asrc[i].a), 1.0f);
            aexpected[i] = ColorA8(e.b, e.g, e.r, e.a);
        }
        for (mix_rows::InstructionSet set : supported_instruction_sets()) {
            mix_rows::Table const table = table_of(set);
            std::vector<ColorA8> dst = dst0;
            table.direct[mode][0](dst.data(), src.data(), int(n), 1.0f);
            EXPECT_TRUE(std::memcmp(dst.data(), expected.data(), n * 4) == 0)
                << mix_rows::to_string(set) << " " << mode_name(mode);
            std::vector<ColorA8> adst = adst0;
            table.direct[mode][0](adst.data(), asrc.data(), 65536, 1.0f);
            EXPECT_TRUE(std::memcmp(adst.data(), aexpected.data(), 65536 * 4) == 0)
                << mix_rows::to_string(set) << " " << mode_name(mode);
        }
    }
}

} // namespace

namespace {

// Every pair of alphas, each with channels at the ends, the middle and
// random, and some pixels that are not premultiplied, which take the float
// formula.
struct AlphaPairPixels
{
    std::vector<ColorA8> src, dst;

    AlphaPairPixels()
    {
        std::mt19937 rng(11);
        for (int sa = 0; sa < 256; ++sa)
            for (int da = 0; da < 256; ++da) {
                std::uniform_int_distribution<int> s(0, sa), d(0, da);
                int const sh = sa / 2, dh = da / 2;
                src.push_back(ColorA8(0, sa, sh, sa));
                dst.push_back(ColorA8(da, dh, 0, da));
                src.push_back(ColorA8(sh + (sa & 1), s(rng), s(rng), sa));
                dst.push_back(ColorA8(dh + (da & 1), dh, d(rng), da));
                src.push_back(ColorA8(s(rng), s(rng), s(rng), sa));
                dst.push_back(ColorA8(d(rng), d(rng), d(rng), da));
                src.push_back(ColorA8(s(rng), sa, 0, sa));
                dst.push_back(ColorA8(d(rng), 0, da, da));
            }
        std::uniform_int_distribution<int> byte(0, 255);
        for (std::size_t i = 0; i + 50 < src.size(); i += 101) {
            src[i].r = byte(rng);
            dst[i + 50].g = byte(rng);
        }
    }
};

// The separable modes that the row loops blend in integers give the float
// formula's bits on all of these pixels, unscaled, scaled by opacities with
// and without an integer form, and under per-pixel weights (dabs).
TEST(ColorBlending, IntegerRowsOfTheSeparableModesMatchTheFloatFormula)
{
    AlphaPairPixels const pixels;
    std::size_t const n = pixels.src.size();
    std::vector<float> cover(n);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> weight(-0.2f, 1.0f);
    for (float& c : cover)
        c = weight(rng);
    auto expected_of = [&](CM::Enum mode, std::size_t i, float opacity) {
        ColorA8 const d = pixels.dst[i], s = pixels.src[i];
        ColorA8P const e = mix_one(mode, ColorA8P(d.b, d.g, d.r, d.a), ColorA8P(s.b, s.g, s.r, s.a), opacity);
        return ColorA8(e.b, e.g, e.r, e.a);
    };
    for (CM::Enum mode : {CM::SUBTRACTIVE, CM::LINEAR_BURN, CM::DARKEN, CM::LIGHTEN, CM::MULTIPLY, CM::SCREEN,
                          CM::OVERLAY, CM::HARD_LIGHT, CM::LINEAR_LIGHT, CM::PIN_LIGHT, CM::HARD_MIX, CM::DIFFERENCE,
                          CM::EXCLUSION}) {
        for (float opacity : {1.0f, 0.7f, 0.26f, 0.21f}) {
            std::vector<ColorA8> expected(n);
            for (std::size_t i = 0; i < n; ++i)
                expected[i] = expected_of(mode, i, opacity);
            for (mix_rows::InstructionSet set : supported_instruction_sets()) {
                std::vector<ColorA8> dst = pixels.dst;
                table_of(set).direct[mode][opacity < 1.0f](dst.data(), pixels.src.data(), int(n), opacity);
                std::size_t const bad = std::size_t(std::mismatch(dst.begin(), dst.end(), expected.begin()).first - dst.begin());
                EXPECT_EQ(bad, n) << mix_rows::to_string(set) << " " << mode_name(mode) << " opacity " << opacity
                                  << " src " << pixels.src[std::min(bad, n - 1)] << " dst " << pixels.dst[std::min(bad, n - 1)];
            }
        }
        // A dab: one colour under a weight per pixel; below 0 leaves the pixel.
        for (ColorA8 colour : {ColorA8(40, 200, 90, 200), ColorA8(255, 0, 128, 255), ColorA8(3, 1, 0, 3)}) {
            std::vector<ColorA8> expected(n);
            for (std::size_t i = 0; i < n; ++i) {
                ColorA8 const d = pixels.dst[i];
                ColorA8P e(d.b, d.g, d.r, d.a);
                if (cover[i] >= 0.0f)
                    e = mix_one(mode, e, ColorA8P(colour.b, colour.g, colour.r, colour.a), cover[i]);
                expected[i] = ColorA8(e.b, e.g, e.r, e.a);
            }
            for (mix_rows::InstructionSet set : supported_instruction_sets()) {
                std::vector<ColorA8> dst = pixels.dst;
                table_of(set).cover[mode](dst.data(), colour, cover.data(), int(n));
                std::size_t const bad = std::size_t(std::mismatch(dst.begin(), dst.end(), expected.begin()).first - dst.begin());
                EXPECT_EQ(bad, n) << mix_rows::to_string(set) << " " << mode_name(mode) << " colour " << colour
                                  << " dst " << pixels.dst[std::min(bad, n - 1)] << " weight " << cover[std::min(bad, n - 1)];
            }
        }
    }
}

} // namespace
