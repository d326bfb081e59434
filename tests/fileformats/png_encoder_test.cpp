#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <random>
#include <vector>

#include "fileformats/png_encoder.h"

namespace {

// Smooth colour with noise and every kind of alpha, wide enough that a row
// spans blocks of the compressor.
QImage sample_picture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int const alpha = (x + y) % 7 == 0 ? 0 : (x * 3 + y) % 4 == 0 ? 255 : int(random() % 256);
            picture.setPixel(x, y, qRgba((x * 7) & 255, (y * 5) & 255, int(random() & 15) + ((x + y) & 127), alpha));
        }
    }
    return picture;
}

QImage decode(std::vector<unsigned char> const& png)
{
    QByteArray bytes(reinterpret_cast<char const*>(png.data()), int(png.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

TEST(PngEncoder, ReadsBackAsThePictureWithItsResolution)
{
    struct Case
    {
        int width, height, dotsPerMeter, level;
    };
    // One pixel; rows of several compressor blocks, at the default and the
    // fastest level; no resolution.
    for (Case const c : {Case{1, 1, 2834, -1}, Case{70000, 40, 11811, -1}, Case{70000, 40, 11811, 1},
                         Case{333, 257, 0, -1}}) {
        QImage picture = sample_picture(c.width, c.height);
        picture.setDotsPerMeterX(c.dotsPerMeter);
        picture.setDotsPerMeterY(c.dotsPerMeter);
        std::vector<unsigned char> png;
        ASSERT_TRUE(encode_png(picture, &png, c.level)) << c.width;
        QImage const back = decode(png).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(back.isNull()) << c.width;
        EXPECT_EQ(back, picture) << c.width;
        if (c.dotsPerMeter > 0)
            EXPECT_EQ(back.dotsPerMeterX(), c.dotsPerMeter);
    }
}

TEST(PngEncoder, RefusesAPictureOfAnotherFormat)
{
    QImage const picture = sample_picture(8, 8).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<unsigned char> png;
    EXPECT_FALSE(encode_png(picture, &png));
}

} // namespace
