#include "blend_test_support.h"
#include "test_frame.h"

#include "common/painter/images/image.h"
#include "common/painter/images/row_partition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

using CM = ColorMixMode;
using Box = BoundingBox<int>;

void fill_random(Image& image, std::mt19937& rng)
{
    std::vector<ColorA8> const pixels = test_pixels(rng, std::size_t(image.mCount));
    std::memcpy(static_cast<void*>(image.mpPixels), pixels.data(), pixels.size() * 4);
}

ColorA8P as_premultiplied(ColorA8 c)
{
    return ColorA8P(c.b, c.g, c.r, c.a);
}

ColorA8 at(Image const& image, int x, int y)
{
    return image.mpPixels[y * image.mWidth + x];
}

// dst0 with src mixed in over box by the per-pixel functor, source pixel
// (g x, g y) of src's own width when g > 0, else the same pixel number.
Image expected_mix(Image const& dst0, Image const& src, CM::Enum mode, Box box, int g = 0)
{
    Image out(dst0.mWidth, dst0.mHeight);
    out.CopyFrom(dst0);
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            ColorA8 const s = g > 0 ? src.mpPixels[(g * y) * src.mWidth + g * x] : src.mpPixels[y * dst0.mWidth + x];
            ColorA8P const d = mix_one(mode, as_premultiplied(at(out, x, y)), as_premultiplied(s), src.mOpacity);
            out.mpPixels[y * out.mWidth + x] = ColorA8(d.b, d.g, d.r, d.a);
        }
    }
    return out;
}

::testing::AssertionResult same_pixels(Image const& a, Image const& b)
{
    if (a.mCount != b.mCount)
        return ::testing::AssertionFailure() << "sizes differ";
    for (int i = 0; i < a.mCount; ++i) {
        if (a.mpPixels[i] != b.mpPixels[i]) {
            return ::testing::AssertionFailure() << "pixel " << i % a.mWidth << "," << i / a.mWidth << ": "
                                                 << a.mpPixels[i] << " vs " << b.mpPixels[i];
        }
    }
    return ::testing::AssertionSuccess();
}

void set_threads(int n)
{
#ifdef _OPENMP
    omp_set_num_threads(n);
#else
    (void)n;
#endif
}

int max_threads()
{
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

TEST(RowPartition, BlocksInThreadOrder)
{
    struct Row
    {
        int rows, threads;
        std::vector<RowBlock> blocks;
    };
    Row const table[] = {
        {10, 4, {{0, 3}, {3, 3}, {6, 2}, {8, 2}}},
        {3, 8, {{0, 1}, {1, 1}, {2, 1}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}}},
        {8, 1, {{0, 8}}},
        {0, 3, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (Row const& row : table) {
        for (int t = 0; t < row.threads; ++t) {
            RowBlock const b = row_block(row.rows, row.threads, t);
            EXPECT_EQ(b.start, row.blocks[std::size_t(t)].start) << row.rows << "/" << row.threads << " thread " << t;
            EXPECT_EQ(b.count, row.blocks[std::size_t(t)].count) << row.rows << "/" << row.threads << " thread " << t;
        }
    }
}

// Every mode, with and without opacity, over a box on a pair of random
// images: the per-pixel functor's result inside, nothing changed outside,
// the same bits for 1 and N threads and for every instruction set.
TEST(ImageMix, BoxMixingEqualsThePerPixelFunctorInEveryModeOnAnyThreadsAndInstructionSet)
{
    std::mt19937 rng(5);
    Image src(61, 37), dst0(61, 37);
    fill_random(src, rng);
    fill_random(dst0, rng);
    Box const box(3, 2, 57, 33);
    mix_rows::InstructionSet const original = mix_rows::current_instruction_set();
    int const threads = max_threads();
    for (int mode = 0; mode < CM::COUNT; ++mode) {
        for (float opacity : {1.0f, 0.6f}) {
            src.mOpacity = opacity;
            Image const expected = expected_mix(dst0, src, CM::Enum(mode), box);
            for (mix_rows::InstructionSet set : supported_instruction_sets()) {
                ASSERT_TRUE(mix_rows::set_instruction_set(set));
                for (int n : {1, 3, std::max(threads, 2)}) {
                    set_threads(n);
                    Image dst(61, 37);
                    dst.CopyFrom(dst0);
                    dst.ResetUpdate();
                    dst.Mix_BBox(&src, CM::Enum(mode), box);
                    ASSERT_TRUE(same_pixels(dst, expected))
                        << mode_name(mode) << " opacity " << opacity << " " << mix_rows::to_string(set) << " threads " << n;
                    EXPECT_FALSE(dst.mUpdated);
                }
            }
        }
    }
    set_threads(threads);
    mix_rows::set_instruction_set(original);
}

TEST(ImageMix, BoxesWithoutPixelsAndSinglePixels)
{
    std::mt19937 rng(9);
    Image src(8, 8), dst0(8, 8);
    fill_random(src, rng);
    fill_random(dst0, rng);
    for (Box const box : {Box(), Box(5, 1, 4, 6), Box(1, 5, 6, 4)}) {
        Image dst(8, 8);
        dst.CopyFrom(dst0);
        dst.Mix_BBox(&src, CM::NORMAL, box);
        EXPECT_TRUE(same_pixels(dst, dst0)) << box;
    }
    Image dst(8, 8);
    dst.CopyFrom(dst0);
    dst.Mix_BBox(&src, CM::MULTIPLY, Box(4, 3, 4, 3));
    EXPECT_TRUE(same_pixels(dst, expected_mix(dst0, src, CM::MULTIPLY, Box(4, 3, 4, 3))));
}

TEST(ImageMix, SourceOpacityCountsAndDestinationOpacityDoesNot)
{
    Image src(2, 1), dst(2, 1);
    src.Fill(ColorA8(10, 20, 30, 40));
    dst.Fill(ColorA8(100, 50, 20, 200));
    dst.mOpacity = 0.1f;
    src.mOpacity = 0.5f;
    dst.Mix_BBox(&src, CM::NORMAL, Box(0, 0, 1, 0));
    EXPECT_EQ(at(dst, 1, 0), ColorA8(97, 56, 33, 204));

    // Opacity 0 leaves the destination as it is in every mode.
    std::mt19937 rng(2);
    Image s(16, 16), d0(16, 16);
    fill_random(s, rng);
    fill_random(d0, rng);
    s.mOpacity = 0.0f;
    for (int mode = 0; mode < CM::COUNT; ++mode) {
        Image d(16, 16);
        d.CopyFrom(d0);
        d.Mix_BBox(&s, CM::Enum(mode), Box(0, 0, 15, 15));
        EXPECT_TRUE(same_pixels(d, d0)) << mode_name(mode);
    }
}

TEST(ImageMix, ModeValuesReachTheirInstances)
{
    Image src(1, 1), dst(1, 1);
    src.Fill(ColorA8(0, 0, 255, 255));
    for (int mode : {22, 0, 23, -4}) {
        dst.Fill(ColorA8(100, 100, 100, 255));
        dst.Mix_BBox(&src, CM::Enum(mode), Box(0, 0, 0, 0));
        // LUMINOSITY of red onto grey is white; NORMAL (also for values
        // outside the modes) is the opaque source.
        EXPECT_EQ(dst.mpPixels[0], mode == 22 ? ColorA8(255, 255, 255, 255) : ColorA8(0, 0, 255, 255)) << mode;
    }
}

TEST(ImageMix, SampledLoopReadsEveryGthSourcePixel)
{
    std::mt19937 rng(4);
    // Destination scale 2, source 1: destination (x, y) takes source (2x, 2y).
    Image src(9, 7), dst0(4, 3);
    fill_random(src, rng);
    fill_random(dst0, rng);
    dst0.mScale = 2.0f;
    Image dst(4, 3);
    dst.CopyFrom(dst0);
    dst.mScale = 2.0f;
    dst.Mix_BBox(&src, CM::SCREEN, Box(0, 0, 3, 2));
    EXPECT_TRUE(same_pixels(dst, expected_mix(dst0, src, CM::SCREEN, Box(0, 0, 3, 2), 2)));

    // Destination 1, source 2: step 1, rows of the source's own width.
    Image src2(6, 5), dst2(4, 3), dst20(4, 3);
    fill_random(src2, rng);
    fill_random(dst20, rng);
    src2.mScale = 2.0f;
    dst2.CopyFrom(dst20);
    dst2.Mix_BBox(&src2, CM::DARKEN, Box(0, 0, 3, 2));
    EXPECT_TRUE(same_pixels(dst2, expected_mix(dst20, src2, CM::DARKEN, Box(0, 0, 3, 2), 1)));
}

// A box reaching outside the images, a source shorter than the destination
// in the direct loop, or sampled pixels beyond the source are clipped, never
// read or written out of bounds.
TEST(ImageMix, BoxOutsideTheImagesIsClippedInsteadOfOverrunning)
{
    std::mt19937 rng(8);
    Image src(6, 6), dst0(6, 6);
    fill_random(src, rng);
    fill_random(dst0, rng);
    Image dst(6, 6);
    dst.CopyFrom(dst0);
    dst.Mix_BBox(&src, CM::OVERLAY, Box(-5, -5, 100, 100));
    EXPECT_TRUE(same_pixels(dst, expected_mix(dst0, src, CM::OVERLAY, Box(0, 0, 5, 5))));

    Image shortSrc(6, 2);
    fill_random(shortSrc, rng);
    dst.CopyFrom(dst0);
    dst.Mix_BBox(&shortSrc, CM::NORMAL, Box(0, 0, 5, 5));
    EXPECT_TRUE(same_pixels(dst, expected_mix(dst0, shortSrc, CM::NORMAL, Box(0, 0, 5, 1))));

    Image small(5, 5);
    fill_random(small, rng);
    dst.CopyFrom(dst0);
    dst.mScale = 2.0f;
    dst.Mix_BBox(&small, CM::NORMAL, Box(0, 0, 5, 5));
    EXPECT_TRUE(same_pixels(dst, expected_mix(dst0, small, CM::NORMAL, Box(0, 0, 2, 2), 2)));

    Image none;
    dst.CopyFrom(dst0);
    dst.mScale = 1.0f;
    dst.Mix_BBox(&none, CM::NORMAL, Box(0, 0, 5, 5));
    EXPECT_TRUE(same_pixels(dst, dst0));
}

TEST(ImageMix, MixingAlongTouchedPixels)
{
    Image src(4, 4), dst0(4, 4);
    src.Fill(ColorA8(10, 20, 30, 40));
    dst0.Fill(ColorA8(100, 50, 20, 200));
    TestFrame frame(4, 4);

    struct Row
    {
        std::vector<int> list;
        std::vector<std::pair<int, ColorA8>> changed;
    };
    Row const rows[] = {
        {{}, {}},
        {{-1, -7}, {}},
        {{5, -1, 7}, {{5, ColorA8(94, 62, 47, 209)}, {7, ColorA8(94, 62, 47, 209)}}},
        {{3, 3}, {{3, ColorA8(89, 72, 70, 216)}}},
        {{2, 16, 1 << 30}, {{2, ColorA8(94, 62, 47, 209)}}},
    };
    for (Row const& row : rows) {
        frame.SetList(row.list);
        ImageOneFrame_PixelsIndicesIterator const it(&frame);
        Image dst(4, 4);
        dst.CopyFrom(dst0);
        dst.Mix_Iterator(&src, CM::NORMAL, &it);
        for (int i = 0; i < 16; ++i) {
            ColorA8 expected = dst0.mpPixels[i];
            for (auto const& c : row.changed)
                if (c.first == i)
                    expected = c.second;
            EXPECT_EQ(dst.mpPixels[i], expected) << "pixel " << i;
        }
    }
}

TEST(ImageMix, TouchedPixelsEqualThePerPixelFunctorInEveryMode)
{
    std::mt19937 rng(12);
    Image src(20, 10), dst0(20, 10);
    fill_random(src, rng);
    fill_random(dst0, rng);
    TestFrame frame(20, 10);
    std::vector<int> list;
    for (int i = 0; i < 200; i += 3)
        list.push_back(i);
    frame.SetList(list);
    ImageOneFrame_PixelsIndicesIterator const it(&frame);
    for (int mode = 0; mode < CM::COUNT; ++mode) {
        for (float opacity : {1.0f, 0.45f, 0.0f}) {
            src.mOpacity = opacity;
            Image dst(20, 10);
            dst.CopyFrom(dst0);
            dst.Mix_Iterator(&src, CM::Enum(mode), &it);
            for (int i = 0; i < 200; ++i) {
                ColorA8P expected = as_premultiplied(dst0.mpPixels[i]);
                if (i % 3 == 0)
                    expected = mix_one(CM::Enum(mode), expected, as_premultiplied(src.mpPixels[i]), opacity);
                ASSERT_EQ(as_premultiplied(dst.mpPixels[i]), expected) << mode_name(mode) << " opacity " << opacity << " pixel " << i;
            }
        }
    }
}

TEST(ImageMix, CopyIndicesFromCopiesTheListedPixels)
{
    Image src(3, 3), dst(3, 3);
    for (int i = 0; i < 9; ++i)
        src.mpPixels[i] = ColorA8(i, i, i, i);
    TestFrame frame(3, 3);
    frame.SetList({8, -1, 0, 4});
    ImageOneFrame_PixelsIndicesIterator const it(&frame);
    dst.CopyIndicesFrom(src, &it);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(dst.mpPixels[i], (i == 8 || i == 0 || i == 4) ? src.mpPixels[i] : ColorA8()) << i;
}

} // namespace

namespace {

// A pair tall enough for a pass of several pieces and a team of eight, its
// rows not a whole number of pieces, the box not starting on the first row:
// the same bits on teams of 1, 2, 3 and 8, in modes of each kind.
TEST(ImageMix, PiecesOfALargeBoxGiveTheSameBitsOnEveryTeam)
{
    std::mt19937 rng(17);
    int const w = 301, h = 1877;
    Image src(w, h), dst0(w, h);
    fill_random(src, rng);
    fill_random(dst0, rng);
    src.mOpacity = 0.7f;
    int const threads = max_threads();
    for (Box const box : {Box(0, 0, w - 1, h - 1), Box(5, 3, 297, h - 2)}) {
        for (CM::Enum mode : {CM::NORMAL, CM::MULTIPLY, CM::SOFT_LIGHT, CM::HUE}) {
            Image const expected = expected_mix(dst0, src, mode, box);
            for (int n : {1, 2, 3, 8}) {
                set_threads(n);
                Image dst(w, h);
                dst.CopyFrom(dst0);
                dst.Mix_BBox(&src, mode, box);
                ASSERT_TRUE(same_pixels(dst, expected)) << mode_name(mode) << " box x0 " << box.x0 << " threads " << n;
            }
        }
    }
    set_threads(threads);
}

} // namespace

namespace {

// Each mode's bits, known from the per-pixel formulas, on transparent,
// opaque and half-covered sources over the same three destinations, at full
// and half opacity: the row loops of every instruction set and the
// per-pixel functor give them alike. Pixel words are 0xAARRGGBB.
TEST(ImageMix, EveryModeKeepsItsBitsOnTransparentOpaqueAndHalfCoveredPixels)
{
    ColorA8 const srcs[] = {ColorA8(0, 0, 0, 0), ColorA8(40, 80, 120, 255), ColorA8(30, 60, 20, 128)};
    ColorA8 const dsts[] = {ColorA8(0, 0, 0, 0), ColorA8(200, 100, 50, 255), ColorA8(60, 30, 90, 128)};
    struct Row
    {
        CM::Enum mode;
        // Opacity 1 then 0.5; within each, source by source, destination by destination.
        std::uint32_t expected[18];
    };
    Row const rows[] = {
        {CM::NORMAL, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF785028u, 0xFF785028u, 0x80143C1Eu, 0xFF2D6E82u, 0xC0414B3Cu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF555A78u, 0xC0693732u, 0x400A1E0Fu, 0xFF2F69A5u, 0xA04D343Cu}},
        {CM::ADDITIVE, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFFAAB4F0u, 0xFFD26E64u, 0x80143C1Eu, 0xFF46A0E6u, 0xC06E5A5Au, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF6E8CDCu, 0xC0964650u, 0x400A1E0Fu, 0xFF3C82D7u, 0xA0643C4Bu}},
        {CM::SUBTRACTIVE, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF0014A0u, 0xFF5A1E3Cu, 0x80143C1Eu, 0xFF1E28AAu, 0xC05A1E3Cu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF003CB4u, 0xC05A1E3Cu, 0x400A1E0Fu, 0xFF2846B9u, 0xA05A1E3Cu}},
        {CM::LINEAR_BURN, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF000000u, 0xFF520000u, 0x80143C1Eu, 0xFF002066u, 0xC02E1A1Au, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF000C5Cu, 0xC0560610u, 0x400A1E0Fu, 0xFF004297u, 0xA0441C2Bu}},
        {CM::DARKEN, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF325028u, 0xFF784628u, 0x80143C1Eu, 0xFF2D6482u, 0xC0413C3Cu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF325A78u, 0xC0693232u, 0x400A1E0Fu, 0xFF2F64A5u, 0xA04D2D3Cu}},
        {CM::LIGHTEN, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF7864C8u, 0xFF965050u, 0x80143C1Eu, 0xFF326EC8u, 0xC0644B4Bu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF5564C8u, 0xC0783746u, 0x400A1E0Fu, 0xFF3269C8u, 0xA05F3443u}},
        {CM::MULTIPLY, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF181F1Fu, 0xFF66311Du, 0x80143C1Eu, 0xFF1D497Bu, 0xC03E3434u, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF254173u, 0xC060282Du, 0x400A1E0Fu, 0xFF2757A2u, 0xA04C2938u}},
        {CM::SCREEN, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF9295D1u, 0xFFA8655Bu, 0x80143C1Eu, 0xFF4288CEu, 0xC0675353u, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF627CCCu, 0xC081414Bu, 0x400A1E0Fu, 0xFF3A76CBu, 0xA0603847u}},
        {CM::COLOR_DODGE, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF5E92EDu, 0xFFBC545Bu, 0x80143C1Eu, 0xFF3790E4u, 0xC06C4954u, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF487BDBu, 0xC08B394Cu, 0x400A1E0Fu, 0xFF347AD6u, 0xA0633448u}},
        {CM::COLOR_BURN, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF000000u, 0xFF6B2814u, 0x80143C1Eu, 0xFF19326Eu, 0xC0372D2Du, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF193264u, 0xC0622328u, 0x400A1E0Fu, 0xFF254B9Bu, 0xA0482534u}},
        {CM::OVERLAY, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF2F3FA2u, 0xFF943B27u, 0x80143C1Eu, 0xFF2161B9u, 0xC0573B3Bu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF3051B5u, 0xC0772C31u, 0x400A1E0Fu, 0xFF2962C1u, 0xA0582C3Bu}},
        {CM::HARD_LIGHT, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF2F3F3Fu, 0xFF903B27u, 0x80143C1Eu, 0xFF216193u, 0xC0453B3Bu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF305183u, 0xC0752C31u, 0x400A1E0Fu, 0xFF2962ADu, 0xA04F2C3Bu}},
        {CM::SOFT_LIGHT, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF304DAAu, 0xFF943D3Au, 0x80143C1Eu, 0xFF2462BCu, 0xC05B3B42u, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF3159B9u, 0xC0772E3Bu, 0x400A1E0Fu, 0xFF2B63C2u, 0xA05A2D3Fu}},
        {CM::VIVID_LIGHT, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF250850u, 0xFF930C00u, 0x80143C1Eu, 0xFF005FA9u, 0xC03A3924u, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF2B358Bu, 0xC0771400u, 0x400A1E0Fu, 0xFF0061B8u, 0xA04A2B30u}},
        {CM::LINEAR_LIGHT, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF230519u, 0xFF8E1600u, 0x80143C1Eu, 0xFF005C84u, 0xC0383829u, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF2A3470u, 0xC0741A1Au, 0x400A1E0Fu, 0xFF0660A6u, 0xA0492B32u}},
        {CM::PIN_LIGHT, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF326450u, 0xFF96463Cu, 0x80143C1Eu, 0xFF3264A0u, 0xC04B3C4Bu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF32648Cu, 0xC078323Cu, 0x400A1E0Fu, 0xFF3264B4u, 0xA0522D43u}},
        {CM::HARD_MIX, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF000000u, 0xFFBC2814u, 0x80143C1Eu, 0xFF1932E4u, 0xC0372D2Du, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF193264u, 0xC08B2328u, 0x400A1E0Fu, 0xFF254BD6u, 0xA0482534u}},
        {CM::DIFFERENCE, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF4614A0u, 0xFF5A323Cu, 0x80143C1Eu, 0xFF1E3CAAu, 0xC05A3C3Cu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF3C3CB4u, 0xC05A283Cu, 0x400A1E0Fu, 0xFF2850B9u, 0xA05A2D3Cu}},
        {CM::EXCLUSION, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0xFF785028u, 0xFF7B75B1u, 0xFF7D5B51u, 0x80143C1Eu, 0xFF3E71B7u, 0xC0604C4Cu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x803C2814u, 0xFF566DBDu, 0xC06C3D47u, 0x400A1E0Fu, 0xFF386ABFu, 0xA05D3544u}},
        {CM::HUE, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x00000000u, 0xFFC87D32u, 0x805A3228u, 0x00000000u, 0xFF329690u, 0x80324632u, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x00000000u, 0xFF7D717Du, 0x805A3228u, 0x00000000u, 0xFF327DACu, 0x80423636u}},
        {CM::SATURATION, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x00000000u, 0xFF436FC8u, 0x805A1E3Cu, 0x00000000u, 0xFF3B6AC8u, 0x805A1E3Cu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x00000000u, 0xFF3B6AC8u, 0x805A1E3Cu, 0x00000000u, 0xFF3667C8u, 0x805A1E3Cu}},
        {CM::COLOR, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x00000000u, 0xFFC88543u, 0x805A3228u, 0x00000000u, 0xFF3B9696u, 0x80324632u, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x00000000u, 0xFF7D7586u, 0x805A3228u, 0x00000000u, 0xFF367DAFu, 0x80423636u}},
        {CM::LUMINOSITY, {0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x00000000u, 0xFF1E3C78u, 0x8046172Fu, 0x00000000u, 0xFF2850A0u, 0x8046172Fu, 0x00000000u, 0xFF3264C8u, 0x805A1E3Cu, 0x00000000u, 0xFF2850A0u, 0x8046172Fu, 0x00000000u, 0xFF2D5AB4u, 0x804E1A34u}},
    };
    ASSERT_EQ(std::size(rows), std::size_t(CM::COUNT));
    auto word = [](ColorA8 c) { return std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; };
    // Each case sits at both ends of a row longer than the widest vector,
    // the rest of the row transparent, so the vector body and the tail both
    // meet it.
    int const width = 40;
    mix_rows::InstructionSet const original = mix_rows::current_instruction_set();
    for (Row const& row : rows) {
        int k = 0;
        for (float opacity : {1.0f, 0.5f}) {
            for (ColorA8 s : srcs) {
                for (ColorA8 d : dsts) {
                    std::uint32_t const expected = row.expected[k++];
                    ColorA8P const one = mix_one(row.mode, as_premultiplied(d), as_premultiplied(s), opacity);
                    EXPECT_EQ(word(ColorA8(one.b, one.g, one.r, one.a)), expected) << mode_name(row.mode) << " functor case " << k - 1;
                    for (mix_rows::InstructionSet set : supported_instruction_sets()) {
                        ASSERT_TRUE(mix_rows::set_instruction_set(set));
                        Image src(width, 1), dst(width, 1);
                        for (int x : {0, width - 1}) {
                            src.mpPixels[x] = s;
                            dst.mpPixels[x] = d;
                        }
                        src.mOpacity = opacity;
                        dst.Mix_BBox(&src, row.mode, Box(0, 0, width - 1, 0));
                        for (int x : {0, width - 1})
                            EXPECT_EQ(word(dst.mpPixels[x]), expected)
                                << mode_name(row.mode) << " case " << k - 1 << " " << mix_rows::to_string(set) << " x " << x;
                    }
                }
            }
        }
    }
    mix_rows::set_instruction_set(original);
}

} // namespace
