#include "test_frame.h"

#include "common/painter/images/palette.h"

#include <gtest/gtest.h>

#include <QColor>

#include <vector>

namespace {

std::vector<int> walk(ImageOneFrame_PixelsIndicesIterator const& it)
{
    std::vector<int> visited;
    it.ForEach([&](int i) { visited.push_back(i); });
    return visited;
}

TEST(ImageOneFrame, NewFrameTouchesNothing)
{
    TestFrame frame(30, 20);
    EXPECT_EQ(frame.mPixelsIndicesCount, 1);
    EXPECT_FALSE(frame.mTiling);
    EXPECT_TRUE(frame.mBBox.IsEmpty());
    EXPECT_EQ(frame.mBBoxWidth, 0);
    ImageOneFrame_PixelsIndicesIterator const it(&frame);
    EXPECT_EQ(it.mpFirst, it.mpLast);
    EXPECT_EQ(it.mWidth, 30);
    EXPECT_EQ(it.mHeight, 20);
    EXPECT_TRUE(walk(it).empty());
}

TEST(ImageOneFrame, IteratorSkipsTheSentinelAndHoles)
{
    TestFrame frame(10, 10);
    frame.SetList({5, -1, 7});
    ImageOneFrame_PixelsIndicesIterator const it(&frame);
    EXPECT_EQ(walk(it), (std::vector<int>{5, 7}));
    EXPECT_EQ(it.mpLast, it.mpFirst + 3);

    frame.SetDrawMode(2);
    EXPECT_EQ(frame.mDrawMode, 2);
    EXPECT_EQ(frame.mPixelsIndicesCount, 1);
    EXPECT_TRUE(walk(ImageOneFrame_PixelsIndicesIterator(&frame)).empty());
}

TEST(ImageOneFrame, WorkingBoxAndResize)
{
    TestFrame frame(10, 10);
    frame.SetBBox(BoundingBox<int>(0, 0, 99, 49));
    EXPECT_EQ(frame.mBBoxWidth, 100);
    EXPECT_EQ(frame.mBBoxHeight, 50);
    frame.SetBBox(BoundingBox<int>(5, 0, 4, 9));
    EXPECT_EQ(frame.mBBox, BoundingBox<int>(5, 0, 4, 9));
    EXPECT_EQ(frame.mBBoxWidth, 0);
    EXPECT_EQ(frame.mBBoxHeight, 0);

    frame.SetBBox(BoundingBox<int>(1, 2, 3, 4));
    frame.mTiling = true;
    frame.SetDrawMode(2);
    frame.mScale = 2.0f;
    frame.mpPaletteColors[7] = 9;
    frame.Resize(64, 32);
    EXPECT_EQ(frame.mWidth, 64);
    EXPECT_EQ(frame.mFullWidth, 64);
    EXPECT_EQ(frame.mHeight, 32);
    EXPECT_EQ(frame.mFullHeight, 32);
    EXPECT_EQ(frame.mDrawMode, 0);
    EXPECT_EQ(frame.mScale, 1.0f);
    EXPECT_TRUE(frame.mTiling);
    EXPECT_EQ(frame.mBBox, BoundingBox<int>(1, 2, 3, 4));
    EXPECT_EQ(frame.mpPaletteColors[7], 0);
}

TEST(ImageOneFrame, OpacityTable)
{
    float const* t = ImageOneFrame::OpacityTable();
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[1], 0.0001f);
    EXPECT_FLOAT_EQ(t[2], 0.00019999f);
    EXPECT_NEAR(t[10000], 0.63214f, 1e-5f);
    EXPECT_NEAR(t[55451], 0.99610f, 1e-5f);
    EXPECT_LT(t[80019], t[80020]);
    for (int n = 80020; n < ImageOneFrame::OPACITY_TABLE_SIZE; ++n)
        ASSERT_EQ(t[n], t[80020]) << n;
    EXPECT_FLOAT_EQ(t[80020], 0.99970198f);
    EXPECT_LT(t[ImageOneFrame::OPACITY_TABLE_SIZE - 1], 1.0f);
    TestFrame frame(1, 1);
    EXPECT_EQ(frame.mpOpacityTable, t);
}

TEST(ImageOneFrame, PaletteColourTableTakesHueAndSaturationWithFallingLightness)
{
    Palette palette;
    palette.mColors[0] = ColorA8(0, 0, 255, 255);     // red
    palette.mColors[1] = ColorA8(128, 128, 128, 255); // grey: hue -1 becomes 0
    palette.mColors[1600] = ColorA8(255, 0, 0, 255);  // blue
    palette.mColors[3199] = ColorA8(0, 255, 0, 255);  // green
    TestFrame frame(4, 4, &palette);
    frame.UpdateCoronaPalette(0.0f, 0.0f, 0.0f, 0.0f);
    auto entry = [&](int i) {
        unsigned char const* e = frame.mpPaletteColors.get() + 3 * i;
        return QColor(e[2], e[1], e[0]);
    };
    EXPECT_EQ(entry(0), QColor(255, 255, 255)); // lightness 1 is white for any hue
    QColor const grey = entry(1);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    QColor const blue = entry(1600);
    EXPECT_NEAR(blue.hslHueF(), 2.0 / 3.0, 0.01);
    EXPECT_GT(blue.lightnessF(), 0.1);
    EXPECT_LT(blue.lightnessF(), 1.0);
    QColor const green = entry(3199);
    EXPECT_NEAR(green.hslHueF(), 1.0 / 3.0, 0.01);
    EXPECT_NEAR(green.lightnessF(), 0.1, 0.01);
    // Lightness falls along the table.
    EXPECT_GT(entry(1000).lightnessF(), entry(2000).lightnessF());
}

// A palette with fewer colours than the table must not be read past its end.
TEST(ImageOneFrame, ShortPaletteLeavesTheRestOfTheTable)
{
    Palette palette;
    palette.mColors.assign(10, ColorA8(0, 0, 255, 255));
    TestFrame frame(4, 4, &palette);
    frame.UpdateCoronaPalette(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NE(frame.mpPaletteColors[3 * 9 + 2], 0);
    for (int i = 3 * 10; i < 3 * ImageOneFrame::PALETTE_COLOR_COUNT; ++i)
        ASSERT_EQ(frame.mpPaletteColors[i], 0) << i;

    TestFrame none(4, 4, nullptr);
    none.UpdateCoronaPalette(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(none.mpPaletteColors[0], 0);
}

} // namespace
