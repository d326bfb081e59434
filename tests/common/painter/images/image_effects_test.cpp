#include "common/painter/images/image_effects.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "common/painter/images/image.h"

namespace {

unsigned char const* bytes_of(Image const& image)
{
    return reinterpret_cast<unsigned char const*>(image.mpPixels);
}

std::vector<unsigned char> pixels_of(Image const& image)
{
    unsigned char const* const b = bytes_of(image);
    return std::vector<unsigned char>(b, b + std::size_t(image.mWidth) * std::size_t(image.mHeight) * 4);
}

// Premultiplied noise: every colour channel at most its alpha.
void fill_noise(Image& image, unsigned seed)
{
    std::mt19937 random(seed);
    for (int i = 0; i < image.mWidth * image.mHeight; ++i) {
        int const a = int(random() % 256);
        auto channel = [&] { return (unsigned char)(a ? random() % unsigned(a + 1) : 0); };
        ColorA8& p = image.mpPixels[i];
        p.b = channel();
        p.g = channel();
        p.r = channel();
        p.a = (unsigned char)a;
    }
}

ColorA8 at(Image const& image, int x, int y)
{
    return image.mpPixels[y * image.mWidth + x];
}

bool same(ColorA8 p, ColorA8 q)
{
    return p.b == q.b && p.g == q.g && p.r == q.r && p.a == q.a;
}

void expect_premultiplied(Image const& image)
{
    for (int i = 0; i < image.mWidth * image.mHeight; ++i) {
        ColorA8 const p = image.mpPixels[i];
        ASSERT_TRUE(p.b <= p.a && p.g <= p.a && p.r <= p.a) << "pixel " << i;
    }
}

struct ReleaseBuffers : ::testing::Test
{
    void TearDown() override
    {
        ImageEffects::FastBlur(nullptr, 0);
        ImageEffects::Glow(nullptr, 0.0f, 0);
    }
};

using FastBlur = ReleaseBuffers;
using Glow = ReleaseBuffers;

TEST_F(FastBlur, ASingleBrightPixelSpreadsSymmetricallyOverItsSquareAndKeepsItsSum)
{
    for (int radius : {1, 3, 7, 10}) {
        SCOPED_TRACE(radius);
        int const size = 41, c = 20;
        Image image(size, size);
        image.Fill(ColorA8(0, 0, 0, 0));
        image.mpPixels[c * size + c] = ColorA8(255, 255, 255, 255);
        ImageEffects::FastBlur(&image, radius);

        long sum = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                ColorA8 const p = at(image, x, y);
                sum += p.a;
                bool const inside = std::abs(x - c) <= radius && std::abs(y - c) <= radius;
                EXPECT_EQ(p.a > 0, inside) << x << ", " << y;
                // Mirrored left-right, up-down and across the diagonal.
                EXPECT_TRUE(same(p, at(image, 2 * c - x, y)));
                EXPECT_TRUE(same(p, at(image, x, 2 * c - y)));
                EXPECT_TRUE(same(p, at(image, y, x)));
                EXPECT_TRUE(p.b == p.a && p.g == p.a && p.r == p.a);
            }
        int const window = (2 * radius + 1) * (2 * radius + 1);
        // Each lit pixel rounds once, by half a step at most.
        EXPECT_LE(std::abs(sum - 255), (window + 1) / 2);
    }
}

TEST_F(FastBlur, AnEvenPictureStaysAsItIsUpToTheEdges)
{
    Image image(30, 17);
    image.Fill(ColorA8(40, 90, 130, 200));
    ImageEffects::FastBlur(&image, 12);
    for (int i = 0; i < image.mWidth * image.mHeight; ++i)
        ASSERT_TRUE(same(image.mpPixels[i], ColorA8(40, 90, 130, 200))) << "pixel " << i;
}

TEST_F(FastBlur, ARadiusOfZeroOrLessChangesNothing)
{
    for (int radius : {0, -1, -100}) {
        Image image(23, 19);
        fill_noise(image, 7);
        std::vector<unsigned char> const before = pixels_of(image);
        ImageEffects::FastBlur(&image, radius);
        EXPECT_EQ(pixels_of(image), before) << radius;
    }
}

TEST_F(FastBlur, ARadiusAboveFiftyActsAsFifty)
{
    auto blurred = [](int radius) {
        Image image(130, 120);
        fill_noise(image, 11);
        ImageEffects::FastBlur(&image, radius);
        return pixels_of(image);
    };
    std::vector<unsigned char> const fifty = blurred(50);
    EXPECT_EQ(blurred(80), fifty);
    EXPECT_EQ(blurred(1000), fifty);
    EXPECT_NE(blurred(49), fifty);
}

TEST_F(FastBlur, KeepsThePicturePremultipliedAndGivesTheSameBitsOnOneThreadAsOnMany)
{
    Image many(67, 45), one(67, 45);
    fill_noise(many, 3);
    fill_noise(one, 3);
    int const threads = omp_get_max_threads();
    ImageEffects::FastBlur(&many, 6);
    omp_set_num_threads(1);
    ImageEffects::FastBlur(&one, 6);
    omp_set_num_threads(threads);
    EXPECT_EQ(pixels_of(one), pixels_of(many));
    expect_premultiplied(many);
}

// A picture of many pieces across and down, its width not a whole number
// of column pieces: blur and glow give the same bits on teams of 1, 2, 3, 8.
TEST_F(FastBlur, PiecesGiveTheSameBitsOnEveryTeam)
{
    int const threads = omp_get_max_threads();
    auto effects = [](int team) {
        omp_set_num_threads(team);
        Image blurred(613, 521), glowing(613, 521);
        fill_noise(blurred, 9);
        fill_noise(glowing, 9);
        ImageEffects::FastBlur(&blurred, 7);
        ImageEffects::Glow(&glowing, 0.8f, 3);
        return std::make_pair(pixels_of(blurred), pixels_of(glowing));
    };
    auto const one = effects(1);
    for (int team : {2, 3, 8}) {
        auto const many = effects(team);
        EXPECT_EQ(many.first, one.first) << "blur on " << team;
        EXPECT_EQ(many.second, one.second) << "glow on " << team;
    }
    omp_set_num_threads(threads);
}

TEST_F(Glow, BrightensWithoutEverLoweringAChannelAndStaysPremultiplied)
{
    for (float strength : {0.2f, 1.0f, 6.0f}) {
        SCOPED_TRACE(strength);
        Image image(50, 40);
        fill_noise(image, 5);
        std::vector<unsigned char> const before = pixels_of(image);
        ImageEffects::Glow(&image, strength, 4);
        std::vector<unsigned char> const after = pixels_of(image);
        int raised = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            ASSERT_GE(after[i], before[i]) << "byte " << i;
            raised += after[i] > before[i];
        }
        EXPECT_GT(raised, int(before.size()) / 2);
        expect_premultiplied(image);
    }
}

TEST_F(Glow, ABrightPixelLightsTheSquareOfTwoBlursAroundIt)
{
    int const size = 21, c = 10, radius = 2;
    Image image(size, size);
    image.Fill(ColorA8(0, 0, 0, 0));
    image.mpPixels[c * size + c] = ColorA8(0, 0, 255, 255);
    ImageEffects::Glow(&image, 1.0f, radius);
    EXPECT_TRUE(same(at(image, c, c), ColorA8(0, 0, 255, 255))); // saturated, not wrapped
    EXPECT_GT(at(image, c + 2 * radius, c).a, 0);
    EXPECT_GT(at(image, c, c - 2 * radius).r, 0);
    EXPECT_EQ(at(image, c + 2 * radius + 1, c).a, 0);
    EXPECT_EQ(at(image, c + 2 * radius, c).b, 0); // no colour appears that was not there
}

TEST_F(Glow, AStrengthOfZeroOrLessLeavesThePicture)
{
    for (float strength : {0.0f, -1.0f, std::nanf("")}) {
        Image image(20, 20);
        fill_noise(image, 9);
        std::vector<unsigned char> const before = pixels_of(image);
        ImageEffects::Glow(&image, strength, 5);
        EXPECT_EQ(pixels_of(image), before) << strength;
    }
}

TEST_F(FastBlur, NoImageReleasesTheWorkBuffersOfEachEffect)
{
    ImageEffects::FastBlur(nullptr, 0);
    ImageEffects::Glow(nullptr, 0.0f, 0);
    ASSERT_EQ(ImageEffects::HeldBytes(), 0u);
    Image image(64, 48);
    fill_noise(image, 1);
    ImageEffects::FastBlur(&image, 3);
    std::size_t const blur = ImageEffects::HeldBytes();
    EXPECT_GE(blur, 64u * 48u * 4u);
    ImageEffects::Glow(&image, 0.5f, 3);
    EXPECT_GT(ImageEffects::HeldBytes(), blur);
    ImageEffects::Glow(nullptr, 0.0f, 0);
    EXPECT_EQ(ImageEffects::HeldBytes(), blur);
    ImageEffects::FastBlur(nullptr, 0);
    EXPECT_EQ(ImageEffects::HeldBytes(), 0u);
    // Released buffers are made again when needed.
    ImageEffects::FastBlur(&image, 3);
    EXPECT_EQ(ImageEffects::HeldBytes(), blur);
}

} // namespace
