#include "blend_test_support.h"
#include "test_frame.h"

#include "common/painter/images/image.h"
#include "common/painter/images/row_partition.h"

#include <gtest/gtest.h>

#include <cstring>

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
