#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>
#include <tuple>
#include <vector>

#include "common/palettes/image_analyzer.h"
#include "scoped_env.h"

namespace {

struct Rgb
{
    int r, g, b;
};

QByteArray ppm_bytes(int width, int height, std::vector<Rgb> const& pixels, QByteArray const& header = {})
{
    QByteArray bytes = header.isNull() ? QByteArray("P6\n") + QByteArray::number(width) + ' ' +
                                             QByteArray::number(height) + "\n255\n"
                                       : header;
    for (Rgb const& p : pixels) {
        bytes.append(char(p.r));
        bytes.append(char(p.g));
        bytes.append(char(p.b));
    }
    return bytes;
}

bool write_ppm_file(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace


// Each test gets a folder of its own for its input and a temporary folder
// of its own, so what the extraction leaves behind can be seen.
class ImageAnalyzerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mInput.isValid());
        ASSERT_TRUE(mTemp.isValid());
    }

    QString Input(QByteArray const& bytes, QString const& name = QStringLiteral("picture_scaled.ppm"))
    {
        QString const path = mInput.filePath(name);
        EXPECT_TRUE(write_ppm_file(path, bytes));
        return path;
    }

    QStringList Leftovers(QTemporaryDir const& dir) const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir mInput;
    QTemporaryDir mTemp;
    ScopedEnv mTmpDir{"TMPDIR", QFile::encodeName(mTemp.path())};
};

namespace {

std::vector<Rgb> colors_of(std::vector<QColor> const& colors)
{
    std::vector<Rgb> out;
    for (QColor const& c : colors)
        out.push_back({c.red(), c.green(), c.blue()});
    return out;
}

MATCHER_P(IsRgb, rgb, "")
{
    return arg.r == rgb.r && arg.g == rgb.g && arg.b == rgb.b;
}

} // namespace

TEST_F(ImageAnalyzerTest, ColoursComeBackAveragedPerLeafAndOrderedByHue)
{
    struct Case
    {
        char const* what;
        int width, height;
        std::vector<Rgb> pixels;
        std::vector<Rgb> expected;
    };
    std::vector<Case> const cases = {
        {"one colour", 3, 2, std::vector<Rgb>(6, {200, 40, 90}), {{200, 40, 90}}},
        // Same top seven bits: one leaf, the average 10.5 rounded half up.
        {"lowest bit apart", 2, 1, {{10, 20, 30}, {11, 20, 30}}, {{11, 20, 30}}},
        // Greys have no hue and come before every chromatic colour.
        {"greys first", 4, 1, {{0, 0, 255}, {255, 0, 0}, {128, 128, 128}, {0, 255, 0}},
         {{128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}},
        // A first pixel byte equal to a line feed or a space is pixel data.
        {"pixel bytes like white space", 2, 1, {{10, 32, 10}, {32, 10, 32}}, {{10, 32, 10}, {32, 10, 32}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ImageAnalyzer analyzer;
        std::vector<QColor> const colors = analyzer.GetColors(Input(ppm_bytes(c.width, c.height, c.pixels)), 16);
        std::vector<Rgb> const got = colors_of(colors);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_THAT(got[i], IsRgb(c.expected[i])) << "colour " << i;
        EXPECT_EQ(analyzer.GetNodeBlock(), nullptr);
        EXPECT_EQ(analyzer.GetFreeNodes(), 0);
    }
}

TEST_F(ImageAnalyzerTest, TinySpotCompetesOnEqualTermsInTheSecondPass)
{
    // Sixteen large areas of far-apart colours and one pixel of a colour of
    // its own: the count is 17, so every one of them survives.
    std::vector<Rgb> pixels;
    int const width = 160, height = 10;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int const area = x / 10;
            pixels.push_back({(area & 1) * 255, ((area >> 1) & 1) * 255, ((area >> 2) & 3) * 85});
        }
    pixels[5 * width + 55] = {40, 200, 120};
    ImageAnalyzer analyzer;
    std::vector<QColor> const colors = analyzer.GetColors(Input(ppm_bytes(width, height, pixels)), 17);
    bool found = false;
    for (QColor const& c : colors)
        found = found || (c.red() == 40 && c.green() == 200 && c.blue() == 120);
    EXPECT_TRUE(found);
    EXPECT_LE(colors.size(), 17u);
}

TEST_F(ImageAnalyzerTest, QuantizeKeepsAtMostTheCountAndFreesItsPool)
{
    // More leaves than one pool block holds, reduced to a handful.
    PpmImage image;
    image.width = 64;
    image.height = 64;
    for (int i = 0; i < 64 * 64; ++i) {
        image.pixels.push_back(uint8_t(i * 7));
        image.pixels.push_back(uint8_t(i * 13));
        image.pixels.push_back(uint8_t(i * 29));
    }
    ImageAnalyzer analyzer;
    analyzer.Quantize(image, 5);
    std::set<std::tuple<int, int, int>> distinct;
    for (size_t i = 0; i < image.pixels.size(); i += 3)
        distinct.insert({image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]});
    EXPECT_LE(distinct.size(), 5u);
    EXPECT_GE(distinct.size(), 1u);
    EXPECT_EQ(analyzer.GetNodeBlock(), nullptr);
    EXPECT_EQ(analyzer.GetFreeNodes(), 0);
}

TEST_F(ImageAnalyzerTest, HeaderCasesAreReadOrRefused)
{
    struct Case
    {
        char const* what;
        QByteArray bytes;
        bool readable;
    };
    QByteArray const pixel("\x0a\x14\x1e", 3);
    std::vector<Case> const cases = {
        {"plain", "P6\n1 1\n255\n" + pixel, true},
        {"comment between width and height", "P6\n1 # the width\n1\n255\n" + pixel, true},
        {"comment after the magic", "P6\n# made by hand\n1 1\n255\n" + pixel, true},
        {"any white space between numbers", "P6 \t1\r\n\n 1  255\n" + pixel, true},
        {"small maximum value", "P6\n1 1\n15\n" + pixel, true},
        {"width 0", "P6\n0 1\n255\n" + pixel, false},
        {"height 0", "P6\n1 0\n255\n" + pixel, false},
        {"text P3", "P3\n1 1\n255\n10 20 30\n", false},
        {"no white space after P6", "P61 1\n255\n" + pixel, false},
        {"two-byte samples", "P6\n1 1\n65535\n" + pixel + pixel, false},
        {"maximum value 256", "P6\n1 1\n256\n" + pixel + pixel, false},
        {"pixel block short", "P6\n2 1\n255\n" + pixel, false},
        {"side above the bound", "P6\n16385 1\n255\n" + pixel, false},
        {"too many pixels", "P6\n16384 16384\n255\n" + pixel, false},
        {"width past 32 bits", "P6\n4294967297 1\n255\n" + pixel, false},
        {"letter for a number", "P6\nx 1\n255\n" + pixel, false},
        {"end of file in a comment", "P6\n1 # no end", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<PpmImage> const image = ImageAnalyzer::LoadPpm(Input(c.bytes, QStringLiteral("case.ppm")));
        EXPECT_EQ(image.has_value(), c.readable);
        if (image && c.readable) {
            ASSERT_EQ(image->pixels.size(), 3u);
            EXPECT_EQ(image->pixels[0], 10);
            EXPECT_EQ(image->pixels[2], 30);
        }
    }
}

TEST_F(ImageAnalyzerTest, EveryBrokenFileOfTheBadFolderIsRefused)
{
    QDir const bad(QString::fromLocal8Bit(qgetenv("VELLORA_SOURCE_DIR")) + QStringLiteral("/tests/data/bad/ppm"));
    QStringList const files = bad.entryList({QStringLiteral("*.ppm")}, QDir::Files);
    ASSERT_GE(files.size(), 8);
    for (QString const& name : files) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(ImageAnalyzer::LoadPpm(bad.filePath(name)).has_value());
        ImageAnalyzer analyzer;
        EXPECT_TRUE(analyzer.GetColors(bad.filePath(name), 16).empty());
    }
    EXPECT_TRUE(Leftovers(mTemp).isEmpty()) << Leftovers(mTemp).join(' ').toStdString();
}

TEST_F(ImageAnalyzerTest, SavedFileReadsBackTheSame)
{
    PpmImage image;
    image.width = 3;
    image.height = 2;
    image.pixels = {10, 32, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    QString const path = mInput.filePath(QStringLiteral("round.ppm"));
    ASSERT_TRUE(ImageAnalyzer::SavePpm(image, path));
    std::optional<PpmImage> const back = ImageAnalyzer::LoadPpm(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, image.pixels);
    EXPECT_FALSE(ImageAnalyzer::SavePpm(image, mInput.filePath(QStringLiteral("missing/round.ppm"))));
}

TEST_F(ImageAnalyzerTest, ExtractionWorksInAPrivateFolderAndLeavesNothingBehind)
{
    QString const input = Input(ppm_bytes(2, 1, {{200, 10, 10}, {10, 10, 200}}));
    // A file planted beside the input and one in the shared temporary folder
    // under the names the extraction would use must neither be read nor touched.
    QByteArray const planted = ppm_bytes(1, 1, {{0, 255, 0}});
    ASSERT_TRUE(write_ppm_file(mInput.filePath(QStringLiteral("picture_scaled_posterized.ppm")), planted));
    ASSERT_TRUE(write_ppm_file(mInput.filePath(QStringLiteral("colormap_256_posterized.ppm")), planted));

    ImageAnalyzer analyzer;
    std::vector<Rgb> const got = colors_of(analyzer.GetColors(input, 16));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_THAT(got[0], IsRgb(Rgb{200, 10, 10}));
    EXPECT_THAT(got[1], IsRgb(Rgb{10, 10, 200}));

    EXPECT_TRUE(Leftovers(mTemp).isEmpty()) << Leftovers(mTemp).join(' ').toStdString();
    QStringList const beside = QDir(mInput.path()).entryList(QDir::Files);
    EXPECT_EQ(beside, (QStringList{"colormap_256_posterized.ppm", "picture_scaled.ppm", "picture_scaled_posterized.ppm"}));
}

TEST_F(ImageAnalyzerTest, StaleIntermediateFilesAreNeverReadOnFailure)
{
    // The input cannot be read; an old posterized file of the same base name
    // beside it, from an earlier run, must not give its colours.
    QString const input = Input("P3\n1 1\n255\n1 2 3\n");
    ASSERT_TRUE(write_ppm_file(mInput.filePath(QStringLiteral("picture_scaled_posterized.ppm")),
                           ppm_bytes(1, 1, {{0, 255, 0}})));
    ImageAnalyzer analyzer;
    EXPECT_TRUE(analyzer.GetColors(input, 16).empty());
    EXPECT_TRUE(analyzer.GetColors(mInput.filePath(QStringLiteral("missing.ppm")), 16).empty());
    EXPECT_TRUE(Leftovers(mTemp).isEmpty()) << Leftovers(mTemp).join(' ').toStdString();
}
