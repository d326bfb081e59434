// The dab loops a row at a time over the image mixers' row loops: the same
// bits as the per-pixel formula they replace, for every blend mode, the
// eraser and every instruction set.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/painter/images/color_blending.h"
#include "common/painter/images/image.h"
#include "common/painter/images/mix_rows.h"
#include "common/painter/images/palette.h"
#include "common/painter/tools/brush_eraser.h"
#include "common/painter/tools/brush_simple.h"

namespace {

constexpr int kW = 300;
constexpr int kH = 200;

// Random pixels, some transparent, some with a colour byte above the alpha
// (which only a premultiplied picture gone wrong holds).
void fill_random(Image& image, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int i = 0; i < image.mCount; ++i) {
        int const a = rng() % 5 == 0 ? 0 : int(rng() & 255u);
        int const top = rng() % 11 == 0 ? 255 : a;
        image.mpPixels[i] = ColorA8(rng() % (top + 1), rng() % (top + 1), rng() % (top + 1), a);
    }
}

template <ColorMixMode::Enum M>
struct MixPixel
{
    static void f(ColorA8* pixel, ColorA8P c, float v)
    {
        ColorA8P p = word_to_color<premultiplied>(color_to_word(*pixel));
        ColorBlending::Mix_Functor<M>::f(&p, c, v);
        *pixel = word_to_color<straight>(color_to_word(p));
    }
};

struct DabCase
{
    float size, hardness, opacity, x, y;
};

// Large and small, hard and soft, inside, across every edge, and a centre
// whose sums with the column offsets round across whole numbers.
DabCase const kCases[] = {
    {70.0f, 0.0f, 0.8f, 130.5f, 100.25f}, {3.3f, 2.0f, 0.35f, 0.7f, 5.9f},     {40.0f, 5.0f, 1.0f, -10.3f, 60.1f},
    {25.0f, 1.0f, 0.6f, 290.2f, 190.77f},  {0.4f, 0.0f, 0.9f, 150.0f, 100.0f}, {60.0f, 3.0f, 0.5f, 0.99999994f, 80.5f},
    {12.0f, 0.0f, 1.0f, 150.3f, -5.5f},
};

bool same_pixels(Image const& a, Image const& b)
{
    return std::equal(a.mpPixels, a.mpPixels + a.mCount, b.mpPixels,
                      [](ColorA8 x, ColorA8 y) { return color_to_word(x) == color_to_word(y); });
}

std::vector<InstructionSet> sets_here()
{
    std::vector<InstructionSet> sets;
    for (InstructionSet set : {InstructionSet::BASELINE, InstructionSet::AVX2, InstructionSet::AVX512})
        if (mix_rows::is_supported(set))
            sets.push_back(set);
    return sets;
}

class KeepInstructionSet
{
public:
    ~KeepInstructionSet() { mix_rows::set_instruction_set(mBefore); }

private:
    InstructionSet mBefore = mix_rows::current_instruction_set();
};

TEST(RasterDabRows, SimpleBrushDabsGiveThePerPixelBitsInEveryModeOnEveryInstructionSet)
{
    KeepInstructionSet const keep;
    ColorA8 const colours[] = {ColorA8(40, 90, 230, 255), ColorA8(200, 10, 70, 130)};
    std::vector<std::unique_ptr<Image>> starts;
    for (std::size_t n = 0; n < std::size(kCases); ++n) {
        starts.push_back(std::make_unique<Image>(kW, kH));
        fill_random(*starts.back(), std::uint32_t(100 + n));
    }
    for (InstructionSet set : sets_here()) {
        ASSERT_TRUE(mix_rows::set_instruction_set(set));
        for (int mode = 0; mode < ColorMixMode::COUNT; ++mode) {
            for (std::size_t n = 0; n < std::size(kCases); ++n) {
                DabCase const& d = kCases[n];
                SCOPED_TRACE(std::string(instruction_set_name(set)) + " " +
                             ColorMixMode::ToString(ColorMixMode::Enum(mode)) + " case " + std::to_string(n));
                Palette palette;
                palette.mColor = colours[n % 2];
                Image image(kW, kH);
                image.CopyFrom(*starts[n]);
                Image reference(kW, kH);
                reference.CopyFrom(image);
                BrushSimple brush(nullptr, kW, kH, &palette);
                brush.SetImage(&image);
                brush.mParameters.GetFloat(BrushSimpleParameterIds::SIZE)->SetOutputValue(d.size);
                brush.mParameters.GetFloat(BrushSimpleParameterIds::OPACITY)->SetOutputValue(d.opacity);
                brush.mParameters.GetFloat(BrushSimpleParameterIds::HARDNESS)->SetOutputValue(d.hardness);
                brush.UpdateParams();
                brush.mSamplePos = Coord2d<float>(d.x, d.y);
                raster_dab::DitherNoise noise = brush.mNoise;
                ColorA8P const c = premultiply(palette.mColor);
                raster_dab::stamp_dab(
                    reference.mpPixels, kW, kH, brush.mDab, brush.mSamplePos, raster_dab::dab_radius(brush.mSize),
                    noise, [](float a) { return a > 0.0f; },
                    [&](ColorA8& pixel, float v) {
                        ColorMixMode::EnumToFunctionTemplateArg<MixPixel>(ColorMixMode::Enum(mode), &pixel, c, v);
                    });
                ColorMixMode::EnumToFunctionTemplateArg<BrushSimple::Render_Impl>(ColorMixMode::Enum(mode), &brush);
                ASSERT_TRUE(same_pixels(image, reference));
                EXPECT_EQ(brush.mNoise.Next(), noise.Next()) << "the same draws, as many";
            }
        }
    }
}

TEST(RasterDabRows, EraserDabsGiveThePerPixelBitsOnEveryInstructionSet)
{
    KeepInstructionSet const keep;
    for (InstructionSet set : sets_here()) {
        ASSERT_TRUE(mix_rows::set_instruction_set(set));
        for (std::size_t n = 0; n < std::size(kCases); ++n) {
            DabCase const& d = kCases[n];
            SCOPED_TRACE(std::string(instruction_set_name(set)) + " case " + std::to_string(n));
            Image image(kW, kH);
            fill_random(image, std::uint32_t(300 + n));
            Image reference(kW, kH);
            reference.CopyFrom(image);
            BrushEraser brush(nullptr, kW, kH);
            brush.SetImage(&image);
            brush.mParameters.GetFloat(BrushEraserParameterIds::SIZE)->SetOutputValue(d.size);
            brush.mParameters.GetFloat(BrushEraserParameterIds::OPACITY)->SetOutputValue(d.opacity);
            brush.mParameters.GetFloat(BrushEraserParameterIds::HARDNESS)->SetOutputValue(d.hardness);
            brush.UpdateParams();
            brush.mSamplePos = Coord2d<float>(d.x, d.y);
            raster_dab::DitherNoise noise = brush.mNoise;
            raster_dab::stamp_dab(reference.mpPixels, kW, kH, brush.mDab, brush.mSamplePos,
                                  raster_dab::dab_radius(brush.mSize), noise, [](float g) { return g < 1.0f; },
                                  [](ColorA8& pixel, float v) {
                                      int const alpha = std::min(int(float(pixel.a) * v), 255);
                                      auto keep = [&](unsigned char ch) {
                                          return (unsigned char)std::min(int(float(ch) * v), alpha);
                                      };
                                      pixel = ColorA8(keep(pixel.b), keep(pixel.g), keep(pixel.r), (unsigned char)alpha);
                                  });
            brush.EraseDab();
            ASSERT_TRUE(same_pixels(image, reference));
            EXPECT_EQ(brush.mNoise.Next(), noise.Next());
        }
    }
}

// Draws made four chains at a time are the draws one at a time, and leave
// the generator where those leave it.
TEST(RasterDabRows, FilledDrawsAreTheDrawsOneByOne)
{
    for (int n : {0, 1, 3, 4, 5, 8, 37, 501}) {
        raster_dab::DitherNoise filled;
        filled.Seed(0x1234567ULL + std::uint64_t(n));
        raster_dab::DitherNoise single = filled;
        std::vector<std::uint32_t> draws(std::size_t(n) + 1);
        filled.Fill(draws.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(draws[std::size_t(i)], single.Next()) << n << " draw " << i;
        EXPECT_EQ(filled.Next(), single.Next()) << n;
    }
}

// The row loop itself over weights at the edges of its range and past a
// whole vector: 0, 1, just below 1, and left alone.
TEST(RasterDabRows, CoverRowsMatchTheBlendAtEveryWeightAndLeaveNegativeWeightsAlone)
{
    KeepInstructionSet const keep;
    std::mt19937 rng(5);
    std::vector<float> weights(77);
    float const special[] = {0.0f, 1.0f, 0.99999994f, -1.0f, 0.5f, 1e-7f};
    for (std::size_t i = 0; i < weights.size(); ++i)
        weights[i] = i % 3 == 0 ? special[(i / 3) % std::size(special)] : float(rng() % 100001) * 1e-5f;
    Image start(int(weights.size()), 1);
    fill_random(start, 9);
    ColorA8P const c = premultiply(ColorA8(10, 200, 120, 180));
    for (InstructionSet set : sets_here()) {
        ASSERT_TRUE(mix_rows::set_instruction_set(set));
        for (int mode = 0; mode < ColorMixMode::COUNT; ++mode) {
            for (int count : {1, 7, 16, 77}) {
                Image row(int(weights.size()), 1);
                row.CopyFrom(start);
                Image expected(int(weights.size()), 1);
                expected.CopyFrom(start);
                for (int i = 0; i < count; ++i)
                    if (weights[std::size_t(i)] >= 0.0f)
                        ColorMixMode::EnumToFunctionTemplateArg<MixPixel>(ColorMixMode::Enum(mode),
                                                                           &expected.mpPixels[i], c, weights[std::size_t(i)]);
                mix_rows::table().cover[mode](row.mpPixels, word_to_color<straight>(color_to_word(c)), weights.data(),
                                              count);
                ASSERT_TRUE(same_pixels(row, expected))
                    << instruction_set_name(set) << " " << ColorMixMode::ToString(ColorMixMode::Enum(mode)) << " "
                    << count;
            }
        }
    }
}

} // namespace
