#include "common/painter/images/image_one_frame_float.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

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
    // 29 rows: pieces of rows that do not divide them evenly.
    for (bool const recompute : {false, true}) {
        float one = 0;
        std::vector<ColorA8> const a = draw(1, recompute, &one);
        EXPECT_GT(one, 0.0f);
        for (int threads : {2, 3, 4, 8}) {
            float many = 0;
            std::vector<ColorA8> const b = draw(threads, recompute, &many);
            EXPECT_EQ(std::memcmp(&one, &many, sizeof one), 0) << one << " vs " << many << " on " << threads;
            EXPECT_TRUE(a == b) << "on " << threads;
        }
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

// A minimal reader of what the frame saves: a little-endian file with one
// directory and one strip of 16-bit samples. Fails the test on anything else.
struct TiffEntry
{
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0;
};

struct TiffRead
{
    std::map<std::uint16_t, TiffEntry> entries;
    std::vector<std::uint16_t> bits;
    std::vector<std::uint16_t> samples;
};

std::uint32_t tiff_test_le(QByteArray const& b, std::uint32_t at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | std::uint8_t(b.at(int(at) + i));
    return v;
}

void read_test_tiff(QString const& path, TiffRead* out)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const b = file.readAll();
    ASSERT_GE(b.size(), 8);
    ASSERT_EQ(b.left(4), QByteArray("II\x2a\x00", 4));
    std::uint32_t const ifd = tiff_test_le(b, 4, 4);
    ASSERT_LE(std::uint64_t(ifd) + 2, std::uint64_t(b.size()));
    std::uint32_t const n = tiff_test_le(b, ifd, 2);
    ASSERT_LE(std::uint64_t(ifd) + 2 + n * 12 + 4, std::uint64_t(b.size()));
    std::uint16_t previous = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t const at = ifd + 2 + i * 12;
        auto const tag = std::uint16_t(tiff_test_le(b, at, 2));
        ASSERT_GT(tag, previous) << "tags in ascending order";
        previous = tag;
        TiffEntry e;
        e.type = std::uint16_t(tiff_test_le(b, at + 2, 2));
        e.count = tiff_test_le(b, at + 4, 4);
        e.value = e.type == 3 && e.count == 1 ? tiff_test_le(b, at + 8, 2) : tiff_test_le(b, at + 8, 4);
        out->entries[tag] = e;
    }
    EXPECT_EQ(tiff_test_le(b, ifd + 2 + n * 12, 4), 0u) << "one directory";
    TiffEntry const bits = out->entries[258];
    ASSERT_EQ(bits.type, 3);
    ASSERT_EQ(bits.count, 4u);
    ASSERT_LE(std::uint64_t(bits.value) + 8, std::uint64_t(b.size()));
    for (std::uint32_t i = 0; i < 4; ++i)
        out->bits.push_back(std::uint16_t(tiff_test_le(b, bits.value + 2 * i, 2)));
    std::uint32_t const offset = out->entries[273].value, bytes = out->entries[279].value;
    ASSERT_EQ(std::uint64_t(offset) + bytes, std::uint64_t(b.size()));
    for (std::uint32_t i = 0; i < bytes; i += 2)
        out->samples.push_back(std::uint16_t(tiff_test_le(b, offset + i, 2)));
}

TEST(ImageOneFrameFloat, SavedPictureBlendsThePaletteColoursAndTheOpacityTable)
{
    Palette palette;
    // Colours (r, g, b) the saved pixels blend; the frame's own list is the
    // black ramp and must not be read.
    auto set = [&](int i, int r, int g, int b) { palette.mColors[std::size_t(i)] = ColorA8(b, g, r, 255); };
    palette.mColors.assign(palette.mColors.size(), ColorA8(10, 20, 30, 255));
    set(199, 0, 0, 0);
    set(200, 255, 160, 16);
    set(599, 100, 0, 255);
    set(600, 200, 64, 255);
    set(3198, 1, 2, 3);
    set(3199, 250, 128, 7);
    ImageOneFrameFloat frame(4, 3, &palette);
    // Mean 48 / 12 = 4; at range 0 the last colour is at density 32, so the
    // scale is 3199 / 32 and p = density x 99.96875, exact in floats.
    struct Case
    {
        int row, col;
        float density;
        int colour; // lower neighbour, 0 for an empty cell
        double fraction;
        std::uint16_t r, g, b;
    } const cases[] = {
        {0, 0, 0.0f, 0, 0.0, 30 * 257, 20 * 257, 10 * 257},
        {0, 1, 2.0f, 199, 0.9375, 61439, 38550, 3855},    // 239.0625, 150, 15 (x 257, truncated)
        {1, 2, 6.0f, 599, 0.8125, 46581, 13364, 65535},   // 181.25, 52, 255
        {2, 3, 40.0f, 3198, 1.0, 250 * 257, 128 * 257, 7 * 257}, // full: the last colour
    };
    for (Case const& c : cases)
        picture_cell(frame, c.row, c.col) = c.density;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath("frame.tif");
    float const curve = 0.1f;
    ASSERT_TRUE(frame.WriteTiff(curve, 0.0f, path));

    TiffRead tiff;
    read_test_tiff(path, &tiff);
    ASSERT_FALSE(HasFatalFailure());
    struct Tag
    {
        std::uint16_t tag;
        std::uint32_t value;
    } const tags[] = {{256, 4}, {257, 3}, {259, 1}, {262, 2}, {277, 4}, {278, 3}, {279, 4 * 3 * 8}, {284, 1}, {338, 2}};
    for (Tag const& t : tags) {
        ASSERT_EQ(tiff.entries.count(t.tag), 1u) << "tag " << t.tag;
        EXPECT_EQ(tiff.entries[t.tag].value, t.value) << "tag " << t.tag;
    }
    EXPECT_EQ(tiff.bits, std::vector<std::uint16_t>(4, 16));
    ASSERT_EQ(tiff.samples.size(), std::size_t(4 * 3 * 4));

    // The opacity between two table entries, by the fraction of the index;
    // one unit of slack for the float rounding of the index.
    float const* table = ImageOneFrame::OpacityTable();
    double const g = double(curve) * double(curve) * double(curve);
    for (Case const& c : cases) {
        std::uint16_t const* s = &tiff.samples[std::size_t(c.row * 4 + c.col) * 4];
        EXPECT_EQ(s[0], c.r) << "cell " << c.row << "," << c.col;
        EXPECT_EQ(s[1], c.g) << "cell " << c.row << "," << c.col;
        EXPECT_EQ(s[2], c.b) << "cell " << c.row << "," << c.col;
        double const index = (c.colour + c.fraction) * g * 3465.6875;
        int const k = int(index);
        double const opacity = table[k] + (double(table[k + 1]) - table[k]) * (index - k);
        EXPECT_NEAR(double(s[3]), std::floor(opacity * 65535), 1.0) << "cell " << c.row << "," << c.col;
        if (c.density == 0.0f) {
            EXPECT_EQ(s[3], 0) << "an empty cell is transparent";
        }
    }
}

TEST(ImageOneFrameFloat, SavedPictureGoesOnlyToAWritableAbsolutePath)
{
    Palette palette;
    ImageOneFrameFloat frame(2, 2, &palette);
    picture_cell(frame, 1, 1) = 3.0f;
    frame.mMeanDensity = 0.5f;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const plain = dir.filePath("plain");
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    struct Case
    {
        QString path;
        QString missing; // must not exist afterwards
        bool refusedBeforeColouring;
    } const cases[] = {
        {"frame_refused.tif", QDir::current().filePath("frame_refused.tif"), true},
        {QString(), QString(), true},
        {dir.filePath("missing/folder/x.tif"), dir.filePath("missing"), false},
        {plain + "/x.tif", QString(), false}, // a file where the folder should be
    };
    for (Case const& c : cases) {
        EXPECT_FALSE(frame.WriteTiff(0.5f, 0.5f, c.path)) << c.path.toStdString();
        frame.SaveToTiff(0.5f, 0.5f, c.path);
        if (!c.missing.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.missing)) << c.path.toStdString();
        }
        if (c.refusedBeforeColouring) {
            EXPECT_EQ(frame.mMeanDensity, 0.5f) << "a refused path leaves the frame alone";
        }
    }
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"plain"});
}

} // namespace
