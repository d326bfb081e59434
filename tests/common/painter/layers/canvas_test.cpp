#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Canvas, SetupRoundsTheSizeAndKeepsTheFloatSizes)
{
    Canvas canvas("", 10.0f, 10.0f);
    canvas.mBorder = 3;
    canvas.mDpi = 300.0f;
    canvas.Setup(Units::PIXELS, 100.5f, 50.4f);
    EXPECT_EQ(canvas.GetImage()->mFullWidth, 101);
    EXPECT_EQ(canvas.GetImage()->mFullHeight, 50);
    EXPECT_FLOAT_EQ(canvas.mFullWidth, 100.5f);
    EXPECT_EQ(canvas.GetFullBBox(), BoundingBox<int>(0, 0, 99, 49));
    EXPECT_EQ(canvas.GetBBox(), BoundingBox<int>(0, 0, 100, 49));
    EXPECT_EQ(canvas.GetSizeText(), "101 x 50 pixels");
    EXPECT_EQ(canvas.mBorder, 0);
    EXPECT_FLOAT_EQ(canvas.mDpi, 72.0f);
    EXPECT_FLOAT_EQ(canvas.mSampleFactor, 1.0f);
    EXPECT_TRUE(canvas.GetImage()->IsTransparent());
}

TEST(Canvas, SizeTexts)
{
    struct Case
    {
        float width, height, dpi;
        int border;
        int units;
        char const* text;
    };
    Case const cases[] = {
        {2480, 3508, 300, 0, Units::CENTIMETERS, "21 x 29.7 cm"},
        {2480, 3508, 300, 0, Units::INCHES, "8.27 x 11.69 inches"},
        {720, 360, 72, 0, Units::INCHES, "10 x 5 inches"},
        {1050, 1050, 72, 25, Units::PIXELS, "1000 x 1000 pixels"},
        {1050, 1050, 72, 0, 3, ""},
        // A resolution of 0 read from a picture file counts as 72.
        {720, 360, 0, 0, Units::INCHES, "10 x 5 inches"},
    };
    for (Case const& c : cases) {
        Canvas canvas("", c.width, c.height);
        canvas.mDpi = c.dpi;
        canvas.mBorder = c.border;
        canvas.mUnits = Units::Enum(c.units);
        EXPECT_EQ(canvas.GetSizeText(), c.text) << c.width << "x" << c.height << " units " << c.units;
    }
}

TEST(Canvas, BorderBox)
{
    Canvas canvas("", 100.0f, 60.0f);
    EXPECT_EQ(canvas.GetBorderBox(), canvas.GetBBox());
    canvas.mBorder = 10;
    EXPECT_EQ(canvas.GetBorderBox(), BoundingBox<int>(10, 10, 89, 49));
    canvas.mBorder = 50;
    EXPECT_GT(canvas.GetBorderBox().x0, canvas.GetBorderBox().x1);
}

TEST(Canvas, FillBBoxPremultiplies)
{
    struct Case
    {
        ColorA8 straight;
        ColorA8 stored;
    };
    Case const cases[] = {
        {ColorA8(50, 100, 200, 0), ColorA8(0, 0, 0, 0)},
        {ColorA8(50, 100, 200, 255), ColorA8(50, 100, 200, 255)},
        {ColorA8(50, 100, 200, 128), ColorA8(25, 50, 100, 128)},
    };
    for (Case const& c : cases) {
        Canvas canvas("", 4.0f, 3.0f);
        canvas.FillBBox(BoundingBox<int>(1, 1, 2, 1), c.straight);
        EXPECT_EQ(canvas.GetImage()->mpPixels[1 * 4 + 1], c.stored);
        EXPECT_EQ(canvas.GetImage()->mpPixels[1 * 4 + 2], c.stored);
        EXPECT_EQ(canvas.GetImage()->mpPixels[0], ColorA8(0, 0, 0, 0));
    }
}

TEST(Canvas, SampleFactorChangesOnlyTheWorkingSize)
{
    Canvas canvas("", 1000.0f, 800.0f);
    ColorA8* const buffer = canvas.GetImage()->mpPixels;
    canvas.SetSampleFactor(2.0f);
    EXPECT_EQ(canvas.GetWidth(), 500);
    EXPECT_EQ(canvas.GetHeight(), 400);
    EXPECT_EQ(canvas.GetImage()->mpPixels, buffer);
    EXPECT_FLOAT_EQ(canvas.GetImage()->mScale, 2.0f);
    EXPECT_EQ(canvas.GetSizeText(), "1000 x 800 pixels");
    EXPECT_EQ(canvas.GetFullBBox(), BoundingBox<int>(0, 0, 999, 799));
    canvas.SetSampleFactor(1.0f);
    EXPECT_EQ(canvas.GetWidth(), 1000);
    EXPECT_EQ(canvas.GetHeight(), 800);
}

TEST(Canvas, SampleFactorBelowOneCannotOutgrowTheBuffer)
{
    Canvas canvas("", 100.0f, 80.0f);
    canvas.SetSampleFactor(0.5f);
    EXPECT_EQ(canvas.GetWidth(), 100);
    EXPECT_EQ(canvas.GetHeight(), 80);
    canvas.SetSampleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(canvas.GetWidth(), 100);
}

TEST(Canvas, MutexNamesAndSwap)
{
    Canvas artwork("", 4.0f, 2.0f);
    Canvas temp("Temp", 4.0f, 2.0f);
    EXPECT_EQ(artwork.mMutex.mName, "CanvasMutex");
    EXPECT_EQ(temp.mMutex.mName, "CanvasTempMutex");

    Image* const artworkImage = artwork.GetImage();
    temp.GetImage()->mpPixels[0] = ColorA8(1, 2, 3, 4);
    temp.mBorder = 1;
    artwork.Swap(temp);
    EXPECT_EQ(artwork.GetImage(), artworkImage);
    EXPECT_EQ(artwork.GetImage()->mpPixels[0], ColorA8(1, 2, 3, 4));
    EXPECT_EQ(artwork.mBorder, 1);
    EXPECT_EQ(temp.mBorder, 0);
}

} // namespace
