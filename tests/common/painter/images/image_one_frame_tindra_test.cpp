#include <gtest/gtest.h>

#include <omp.h>

#include <climits>
#include <random>
#include <vector>

#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame_tindra.h"

namespace {

// Density entries for a draw-mode-2 chunk: pixel p hit n times.
void add_density(ImageOneFrameTindra& frame, int p, int n)
{
    if (frame.mpPixelData[p] == 0)
        frame.mpPixelList[frame.mPixelsIndicesCount++] = p;
    frame.mpPixelData[p] += n;
}

std::vector<ColorA8> pixels_of(Image const& image)
{
    return std::vector<ColorA8>(image.mpPixels, image.mpPixels + image.mWidth * image.mHeight);
}

} // namespace

TEST(ImageOneFrameTindra, KernelFallsFromTheCentreAndNeverReachesZero)
{
    ImageOneFrameTindra frame(8, 8);
    EXPECT_EQ(frame.mKernel[31][31], 64);
    EXPECT_EQ(frame.mKernel[31][0], 14);
    EXPECT_EQ(frame.mKernel[0][0], 1);
    EXPECT_EQ(frame.mKernel[31][32], 62);
    for (auto const& row : frame.mKernel) {
        for (int v : row)
            ASSERT_GE(v, 1);
    }
}

TEST(ImageOneFrameTindra, AdditiveMixBrightensEvenWithABlackSource)
{
    // Fill without smoothing divides by 1: density 100000 at intensity 10 is
    // L = 1e6, T = 1.6, and each channel gains max(source, 10) * T.
    struct Case
    {
        unsigned char source;
        unsigned char before;
        unsigned char after;
    } const cases[] = {{0, 0, 16}, {0, 100, 116}, {5, 0, 16}, {20, 0, 32}, {200, 0, 255}, {0, 250, 255}};
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.source));
        SCOPED_TRACE(int(c.before));
        ImageOneFrameTindra frame(4, 2);
        frame.SetDrawMode(2);
        frame.mFill = true;
        frame.mIntensity = 10;
        frame.mColor[0] = frame.mColor[1] = frame.mColor[2] = c.source;
        Image image(4, 2);
        image.Fill(ColorA8(c.before, c.before, c.before, 255));
        add_density(frame, 5, 100000);
        frame.DrawOnImage(&image, ImageOneFrameMixMode::ADDITIVE);
        ColorA8 const p = image.mpPixels[5];
        EXPECT_EQ(p.b, c.after);
        EXPECT_EQ(p.g, c.after);
        EXPECT_EQ(p.r, c.after);
        EXPECT_EQ(frame.mpPixelData[5], 0);
    }
}

TEST(ImageOneFrameTindra, APixelListedTwiceIsComposedOnce)
{
    for (auto mode : {ImageOneFrameMixMode::NORMAL, ImageOneFrameMixMode::ADDITIVE, ImageOneFrameMixMode::DARKEN}) {
        SCOPED_TRACE(mode);
        auto compose = [mode](bool twice) {
            ImageOneFrameTindra frame(16, 16);
            frame.SetDrawMode(2);
            frame.mIntensity = 50;
            frame.mColor[0] = 40, frame.mColor[1] = 90, frame.mColor[2] = 200;
            Image image(16, 16);
            image.Fill(ColorA8(120, 130, 140, 200));
            add_density(frame, 37, 30000);
            if (twice)
                frame.mpPixelList[frame.mPixelsIndicesCount++] = 37;
            BoundingBox<int> const box = frame.DrawOnImage(&image, mode);
            if (twice)
                EXPECT_EQ(frame.mpPixelList[2], -1);
            EXPECT_EQ(box, BoundingBox<int>(0, 0, 15, 12));
            return pixels_of(image);
        };
        std::vector<ColorA8> const once = compose(false);
        EXPECT_NE(once[37], ColorA8(120, 130, 140, 200));
        EXPECT_EQ(compose(true), once);
    }
}

TEST(ImageOneFrameTindra, OneThreadAndManyGiveTheSameBits)
{
    // Enough entries for a team of eight, not a whole number of pieces.
    int const w = 197, h = 121;
    std::mt19937 random(5);
    std::vector<int> hits(w * h);
    for (int& n : hits)
        n = random() % 3 == 0 ? int(random() % 200000) + 1 : 0;
    std::vector<int> listed;
    for (int p = 0; p < w * h; ++p) {
        if (hits[p] > 0)
            listed.push_back(p);
    }
    ASSERT_GT(listed.size(), 7000u);

    for (auto mode : {ImageOneFrameMixMode::NORMAL, ImageOneFrameMixMode::ADDITIVE, ImageOneFrameMixMode::DARKEN}) {
        SCOPED_TRACE(mode);
        auto run = [&](std::size_t chunk, int threads) {
            int const before = omp_get_max_threads();
            omp_set_num_threads(threads);
            ImageOneFrameTindra frame(w, h);
            frame.mColor[0] = 10, frame.mColor[1] = 180, frame.mColor[2] = 60;
            frame.mIntensity = 3;
            Image image(w, h);
            for (int p = 0; p < w * h; ++p)
                image.mpPixels[p] = ColorA8((p * 7) % 256, (p * 13) % 256, (p * 3) % 256, 255);
            for (std::size_t from = 0; from < listed.size(); from += chunk) {
                frame.SetDrawMode(2);
                for (std::size_t i = from; i < std::min(listed.size(), from + chunk); ++i)
                    add_density(frame, listed[i], hits[listed[i]]);
                frame.DrawOnImage(&image, mode);
            }
            omp_set_num_threads(before);
            return pixels_of(image);
        };
        // Chunks of 999 entries at most compose on one thread; the whole
        // list at once on a team of each size.
        std::vector<ColorA8> const alone = run(998, 8);
        for (int threads : {1, 2, 3, 8})
            EXPECT_EQ(run(listed.size(), threads), alone) << "on " << threads;
    }
}

TEST(ImageOneFrameTindra, EdgeCasesOfTheComposition)
{
    Image image(20, 10);
    image.Fill(ColorA8(1, 2, 3, 4));
    std::vector<ColorA8> const before = pixels_of(image);
    BoundingBox<int> const empty(INT_MAX, INT_MAX, INT_MIN, INT_MIN);

    // Nothing listed: nothing composed, the empty box.
    ImageOneFrameTindra frame(20, 10);
    frame.SetDrawMode(2);
    EXPECT_EQ(frame.DrawOnImage(&image, ImageOneFrameMixMode::NORMAL), empty);
    EXPECT_EQ(frame.ComputeBoundingBox(), BoundingBox<int>(INT_MAX - 10, INT_MAX - 10, INT_MIN + 10, INT_MIN + 10));

    // Intensity 0 only clears the counters; the box is clamped to the image.
    add_density(frame, 0, 5);
    add_density(frame, 199, 5);
    EXPECT_EQ(frame.ComputeBoundingBox(), BoundingBox<int>(-10, -10, 29, 19));
    frame.mIntensity = 0;
    EXPECT_EQ(frame.DrawOnImage(&image, ImageOneFrameMixMode::NORMAL), BoundingBox<int>(0, 0, 19, 9));
    EXPECT_EQ(pixels_of(image), before);
    EXPECT_EQ(frame.mpPixelData[0], 0);
    EXPECT_EQ(frame.mpPixelData[199], 0);

    // Saturation: from table index 100000 (L = 3200000) the pixel is opaque.
    frame.SetDrawMode(2);
    frame.mIntensity = 1;
    frame.mFill = true;
    add_density(frame, 21, 3200000);
    frame.DrawOnImage(&image, ImageOneFrameMixMode::NORMAL);
    EXPECT_EQ(image.mpPixels[21], ColorA8(0, 0, 0, 255));

    // A negative size fails as an array length.
    EXPECT_THROW(ImageOneFrameTindra(-4, 4), std::bad_array_new_length);
}
