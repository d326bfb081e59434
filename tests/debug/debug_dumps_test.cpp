#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <vector>

#include "debug/debug_channel_image.h"
#include "debug/debug_format.h"

namespace {

std::vector<int> grey_row(QString const& path)
{
    QImage const image(path);
    std::vector<int> row;
    for (int x = 0; x < image.width(); ++x)
        row.push_back(qGray(image.pixel(x, 0)));
    return row;
}

QByteArray read_all(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(DebugDumps, GreyLevelsRunFromTheMinimumToTheMaximumTruncated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 254.9 of 255 truncates to 254, the minimum is black, the maximum white.
    float const plane[] = {0.0f, 254.9f, 255.0f, 127.5f};
    save_debug_channel_image<float, 1, 1>(plane, 4, 1, dir.filePath("f.png"));
    EXPECT_EQ(grey_row(dir.filePath("f.png")), (std::vector<int>{0, 254, 255, 127}));

    std::int32_t const flow[] = {-10, 0, 10};
    save_debug_channel_image<std::int32_t, 1, 1>(flow, 3, 1, dir.filePath("i.png"));
    EXPECT_EQ(grey_row(dir.filePath("i.png")), (std::vector<int>{0, 127, 255}));

    std::int8_t const change[] = {-128, 127};
    save_debug_channel_image<std::int8_t, 1, 1>(change, 2, 1, dir.filePath("c.png"));
    EXPECT_EQ(grey_row(dir.filePath("c.png")), (std::vector<int>{0, 255}));

    // The G values of interleaved RGB triples, from the address of the first G.
    float const rgb[] = {9.0f, 1.0f, 9.0f, 0.0f, 3.0f, 0.0f, 9.0f, 2.0f, 9.0f};
    save_debug_channel_image<float, 3, 1>(rgb + 1, 3, 1, dir.filePath("g.png"));
    EXPECT_EQ(grey_row(dir.filePath("g.png")), (std::vector<int>{0, 255, 127}));
}

TEST(DebugDumps, AChannelOfOneValueIsWhiteAndSamplesThatAreNoNumberBlack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    float const equal[] = {3.0f, 3.0f, 3.0f};
    // The form the fluid dumps call.
    save_debug_channel_image(equal, 3, 1, dir.filePath("equal.png"));
    EXPECT_EQ(grey_row(dir.filePath("equal.png")), (std::vector<int>{255, 255, 255}));

    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const mixed[] = {nan, 0.0f, 2.0f, nan};
    save_debug_channel_image(mixed, 4, 1, dir.filePath("nan.png"));
    EXPECT_EQ(grey_row(dir.filePath("nan.png")), (std::vector<int>{0, 0, 255, 0}));
}

TEST(DebugDumps, ChannelNamesAndEmptyPlanes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::uint8_t const rgba[] = {0, 10, 20, 30, 255, 40, 50, 60};
    save_debug_channel_image<std::uint8_t, 4, 4>(rgba, 2, 1, dir.filePath("p__CHANNEL___q__CHANNEL__.png"));
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(QFile::exists(dir.filePath(QString("p%1_q%1.png").arg(c)))) << c;
    // The interleaved form of the fluid dumps names its channels the same way.
    float const rgb[] = {0.0f, 1.0f, 5.0f, 1.0f, 0.0f, 5.0f};
    save_debug_channel_image(rgb, 3, 2, 1, dir.filePath("rgb__CHANNEL__.png"));
    EXPECT_EQ(grey_row(dir.filePath("rgb0.png")), (std::vector<int>{0, 255}));
    EXPECT_EQ(grey_row(dir.filePath("rgb2.png")), (std::vector<int>{255, 255}));
    // Without the token every channel writes the same file: the last one stays.
    save_debug_channel_image<float, 3, 3>(rgb, 2, 1, dir.filePath("same.png"));
    EXPECT_EQ(grey_row(dir.filePath("same.png")), (std::vector<int>{255, 255}));

    // No picture for an empty plane; the text form writes one line per row.
    save_debug_channel_image<float, 1, 1>(rgb, 0, 2, dir.filePath("empty.png"));
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.png")));
    save_debug_channel_text<float, 1, 1>(rgb, 0, 2, dir.filePath("empty.txt"));
    EXPECT_EQ(read_all(dir.filePath("empty.txt")), QByteArray("\n\n"));
    save_debug_channel_text<float, 1, 1>(rgb, 3, 0, dir.filePath("none.txt"));
    EXPECT_EQ(read_all(dir.filePath("none.txt")), QByteArray());
}

TEST(DebugDumps, TextRowsEndWithABlankBeforeTheLineBreak)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    float const plane[] = {0.5f, 1e-7f, 2.0f, 1234567.0f};
    save_debug_channel_text<float, 1, 1>(plane, 2, 2, dir.filePath("f.txt"));
    EXPECT_EQ(read_all(dir.filePath("f.txt")), QByteArray("0.5 1e-07 \n2 1.23457e+06 \n"));

    std::uint8_t const bytes[] = {7, 255};
    save_debug_channel_text<std::uint8_t, 1, 1>(bytes, 2, 1, dir.filePath("u.txt"));
    EXPECT_EQ(read_all(dir.filePath("u.txt")), QByteArray("7 255 \n"));

    // A signed byte is written as its Latin-1 character.
    std::int8_t const letters[] = {'A', 'z'};
    save_debug_channel_text<std::int8_t, 1, 1>(letters, 2, 1, dir.filePath("s.txt"));
    EXPECT_EQ(read_all(dir.filePath("s.txt")), QByteArray("A z \n"));

    std::int32_t const pairs[] = {-4, 9};
    save_debug_channel_text<std::int32_t, 1, 1>(pairs, 1, 2, dir.filePath("ch__CHANNEL__.txt"));
    EXPECT_EQ(read_all(dir.filePath("ch0.txt")), QByteArray("-4 \n9 \n"));
}

TEST(DebugFormat, DurationsAndEventNames)
{
    struct Row
    {
        double microseconds;
        char const* text;
    };
    Row const rows[] = {
        {0.0, "0us"},
        {-3.0, "-3us"},
        {999.0, " 999us"},
        {1500.0, " 500us"},               // one millisecond is not written
        {2500.0, " 2ms 500us"},
        {3'004'005.0, " 3s 4ms 5us"},
        {(2 * 3600 + 3 * 60 + 4) * 1e6 + 5005.0, " 2h 3min 4s 5ms 5us"},
    };
    for (Row const& row : rows) {
        std::ostringstream out;
        print_duration(out, row.microseconds);
        EXPECT_EQ(out.str(), row.text) << row.microseconds;
    }

    EXPECT_EQ(qevent_type_name(5), "QEvent::MouseMove");
    EXPECT_EQ(qevent_type_name(0), "QEvent::None");
    EXPECT_EQ(qevent_type_name(194), "QEvent::TouchBegin");
    EXPECT_EQ(qevent_type_name(203), "QEvent::WinIdChange");
    EXPECT_EQ(qevent_type_name(1000), "");
}

} // namespace
