#include "common/painter/images/image_one_frame_float.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/painter/images/image.h"
#include "common/painter/images/palette.h"

namespace {

// Puts the team size back when the test ends.
struct FloatFrameTeam
{
    explicit FloatFrameTeam(int n) : before(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~FloatFrameTeam() { omp_set_num_threads(before); }
    int before;
};

// Picture cell (r, c) of the frame.
float& picture_cell(ImageOneFrameFloat& frame, int r, int c)
{
    return frame.GetCells()[std::size_t(r + 1) * std::size_t(frame.mStride) + std::size_t(c + 1)];
}

TEST(ImageOneFrameFloat, CellsComeOnFirstUseZeroedWithAMargin)
{
    Palette palette;
    ImageOneFrameFloat frame(2048, 2048, &palette);
    EXPECT_FALSE(frame.HasCells()) << "no canvas-sized block until a brush needs it";
    EXPECT_EQ(frame.GetCellCount(), std::size_t(2050) * 2050);
    frame.Resize(3, 2);
    ASSERT_NE(frame.GetCells(), nullptr);
    EXPECT_EQ(frame.mStride, 5);
    EXPECT_EQ(frame.mRows, 4);
    for (std::size_t i = 0; i < frame.GetCellCount(); ++i)
        ASSERT_EQ(frame.GetCells()[i], 0.0f);
    frame.Resize(4, 4);
    EXPECT_FALSE(frame.HasCells()) << "a resize drops the old cells";
    EXPECT_THROW(frame.Resize(-5, 4), std::bad_array_new_length);
    EXPECT_EQ(frame.GetPixelsIndices(), nullptr);
    EXPECT_EQ(frame.ComputeBoundingBox().x0, BoundingBox<int>().x0);
}

TEST(ImageOneFrameFloat, AlphaOfAnEmptyFrameFollowsCurveOpacityAndPreview)
{
    Palette palette;
    struct Case
    {
        float opacity, curve;
        bool preview;
        ColorA8 pixel;
    } const cases[] = {
        {1, 0.5f, false, ColorA8(0, 0, 0, 0)},
        {1, 1.0f, false, ColorA8(0, 0, 0, 254)},
        {0, 1.0f, false, ColorA8(0, 0, 0, 0)},
        {0, 0.5f, true, ColorA8(0, 0, 0, 255)},
    };
    for (Case const& c : cases) {
        ImageOneFrameFloat frame(6, 5, &palette);
        frame.mPreview = c.preview;
        Image image(6, 5);
        image.Fill(ColorA8(9, 9, 9, 9));
        BoundingBox<int> const box = frame.DrawOnImageEx(&image, ImageOneFrameMixMode::NORMAL, false, c.opacity,
                                                         c.curve, 0);
        EXPECT_EQ(box.x1, 5);
        EXPECT_EQ(box.y1, 4);
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(image.mpPixels[i], c.pixel) << "opacity " << c.opacity << " curve " << c.curve;
    }
}

TEST(ImageOneFrameFloat, DensityPicksTheColourAndTheLastColourAtTheTop)
{
    Palette palette;
    ImageOneFrameFloat frame(4, 1, &palette);
    frame.mColors.assign(frame.mColors.size(), ColorA8(0, 0, 255, 255));
    frame.mColors.back() = ColorA8(255, 0, 0, 255);
    frame.mMeanDensity = 1.0f; // range 0: the last colour at 8 times the mean
    picture_cell(frame, 0, 1) = 8.0f;
    picture_cell(frame, 0, 2) = 1e30f;
    Image image(4, 1);
    frame.DrawOnImageEx(&image, ImageOneFrameMixMode::NORMAL, false, 1, 1, 0);
    EXPECT_EQ(image.mpPixels[0], ColorA8(0, 0, 254, 254));
    EXPECT_EQ(image.mpPixels[1], ColorA8(254, 0, 0, 254));
    EXPECT_EQ(image.mpPixels[2], ColorA8(254, 0, 0, 254));
}

TEST(ImageOneFrameFloat, NegativeAndNonNumberDensitiesDrawAsZero)
{
    Palette palette;
    ImageOneFrameFloat frame(3, 1, &palette);
    picture_cell(frame, 0, 0) = -5.0f;
    picture_cell(frame, 0, 1) = std::numeric_limits<float>::quiet_NaN();
    Image image(3, 1);
    frame.DrawOnImageEx(&image, ImageOneFrameMixMode::NORMAL, true, 1, 0.5f, 0);
    EXPECT_EQ(image.mpPixels[0], image.mpPixels[2]);
    EXPECT_EQ(image.mpPixels[1], image.mpPixels[2]);
    EXPECT_EQ(frame.mMeanDensity, 0.0f) << "the mean counts them as 0";
    StatisticsBunch::Series const drawn = frame.mStatistics.Get("pixels_drawn");
    EXPECT_EQ(drawn.mCount, 1);
    EXPECT_EQ(drawn.mSum, 3.0f) << "never divided by the empty touched list";
}

TEST(ImageOneFrameFloat, MeanDensityAndPixelsAreTheSameForAnyTeamSize)
{
    Palette palette;
    auto draw = [&](int threads, bool recompute, float* mean) {
        FloatFrameTeam team(threads);
        ImageOneFrameFloat frame(37, 29, &palette);
        for (std::size_t i = 0; i < frame.GetCellCount(); ++i)
            frame.GetCells()[i] = float((i * 2654435761u) % 1000) * 0.013f;
        Image image(37, 29);
        frame.DrawOnImageEx(&image, ImageOneFrameMixMode::NORMAL, recompute, 0.8f, 0.7f, 0.3f);
        *mean = frame.mMeanDensity;
        return std::vector<ColorA8>(image.mpPixels, image.mpPixels + 37 * 29);
    };
    for (bool const recompute : {false, true}) {
        float one = 0, four = 0;
        std::vector<ColorA8> const a = draw(1, recompute, &one);
        std::vector<ColorA8> const b = draw(4, recompute, &four);
        EXPECT_EQ(std::memcmp(&one, &four, sizeof one), 0) << one << " vs " << four;
        EXPECT_TRUE(a == b);
        EXPECT_GT(one, 0.0f);
    }
}

TEST(ImageOneFrameFloat, TilingFoldsTheMarginOntoTheOppositeEdges)
{
    Palette palette;
    ImageOneFrameFloat frame(4, 3, &palette);
    frame.mTiling = true;
    float* const cells = frame.GetCells();
    int const s = frame.mStride;
    cells[2 * s + 5] = 3.0f;          // right margin of picture row 1
    cells[0] = 7.0f;                  // top left corner of the margin
    Image image(4, 3);
    frame.DrawOnImageEx(&image, ImageOneFrameMixMode::NORMAL, false, 1, 0.5f, 0);
    EXPECT_EQ(picture_cell(frame, 1, 0), 3.0f);
    EXPECT_EQ(picture_cell(frame, 2, 3), 7.0f) << "a corner lands on the opposite corner";
    float margin = 0;
    for (int c = 0; c < s; ++c)
        margin += cells[c] + cells[4 * s + c];
    for (int r = 0; r < frame.mRows; ++r)
        margin += cells[r * s] + cells[r * s + 5];
    EXPECT_EQ(margin, 0.0f);
}

TEST(ImageOneFrameFloat, ClearAndResetGiveTheDrawingConstantOfTheMode)
{
    Palette palette;
    ImageOneFrameFloat frame(3, 3, &palette);
    picture_cell(frame, 1, 1) = 16.0f;
    frame.ApplySqrt();
    EXPECT_FLOAT_EQ(picture_cell(frame, 1, 1), 20.0f);
    frame.Clear();
    EXPECT_EQ(picture_cell(frame, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(frame.mMeanDensity, 0.01f);
    frame.mAntiAliasing = false;
    frame.ResetMeanDensity();
    EXPECT_FLOAT_EQ(frame.mMeanDensity, 0.1f);
}

TEST(ImageOneFrameFloat, BackgroundColourPicksTheGreyThatStandsOut)
{
    // Without a palette the list is the bare ramp: background to grey.
    struct Case
    {
        QRgb colour;
        int grey;
    } const cases[] = {
        {qRgba(128, 129, 129, 255), 0xb0}, {qRgba(129, 129, 129, 255), 0x50},
        {qRgba(0, 0, 0, 255), 0xb0},       {qRgba(255, 255, 255, 255), 0x50},
    };
    for (Case const& c : cases) {
        ImageOneFrameFloat frame(2, 2, nullptr);
        frame.SetBackgroundColor(c.colour);
        ASSERT_EQ(frame.mColors.size(), std::size_t(Palette::COLOR_COUNT));
        EXPECT_EQ(frame.mColors.front(), ColorA8(qBlue(c.colour), qGreen(c.colour), qRed(c.colour), 255));
        EXPECT_NEAR(frame.mColors.back().r, c.grey, 1) << std::hex << c.colour;
        EXPECT_EQ(frame.mColors.back().r, frame.mColors.back().b);
    }
}

TEST(ImageOneFrameFloat, TextDumpGoesOnlyToAnAbsolutePathAndReportsFailure)
{
    Palette palette;
    ImageOneFrameFloat frame(2, 1, &palette);
    picture_cell(frame, 0, 1) = 2.5f;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath("image_one_frame.dat");
    ASSERT_TRUE(frame.WriteText(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString(file.readAll()), QString("0 0 0 0\n0 0 2.5 0\n0 0 0 0\n"));

    EXPECT_FALSE(frame.WriteText("image_one_frame.dat"));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("image_one_frame.dat"))) << "never the working folder";
    EXPECT_FALSE(frame.WriteText(dir.filePath("missing/folder/x.dat")));
    EXPECT_FALSE(frame.WriteText(QString()));
}

} // namespace
