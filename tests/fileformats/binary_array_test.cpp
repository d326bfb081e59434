#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "fileformats/binary_array.h"

namespace {

template <class T>
QByteArray write_bytes(std::vector<T> const& values)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write_binary_array(&buffer, values.data(), int(values.size()));
    return bytes;
}

template <class T>
std::string read_error(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    T value[1];
    try {
        read_binary_array(&buffer, value, 1);
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return "<no error>";
}

TEST(BinaryArray, BytesOfTheExamples)
{
    EXPECT_EQ(write_bytes<float>({1.5f, -2.0f}),
              QByteArray::fromHex("464C4F41" "00000002" "3FF8000000000000" "C000000000000000"));
    // Tag, count and two 8-byte elements.
    EXPECT_EQ(write_bytes<float>({1.5f, -2.0f}).size(), 24);
    EXPECT_EQ(write_bytes<int>({1}), QByteArray::fromHex("494E5445" "00000001" "00000001"));
    EXPECT_EQ(write_bytes<signed char>({-1}), QByteArray::fromHex("55434841" "00000001" "FF"));
    EXPECT_EQ(write_bytes<int>({}), QByteArray::fromHex("494E5445" "00000000"));
    EXPECT_EQ(write_bytes<int>({-2, 0x01020304}), QByteArray::fromHex("494E5445" "00000002" "FFFFFFFE" "01020304"));
}

TEST(BinaryArray, TagsAndTheUnknownType)
{
    EXPECT_EQ(binary_array_tag(BinaryArrayType::FLOAT), "FLOA");
    EXPECT_EQ(binary_array_tag(BinaryArrayType::UCHAR), "UCHA");
    EXPECT_EQ(binary_array_tag(BinaryArrayType::INT), "INTE");
    try {
        binary_array_tag(BinaryArrayType::Enum(7));
        FAIL() << "no exception";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "invalid type id enum");
    }
}

TEST(BinaryArray, WrongTagAndShortTagMessages)
{
    EXPECT_EQ(read_error<float>(write_bytes<int>({1})), "Invalid data format:FLOA != INTE");
    EXPECT_EQ(read_error<int>(write_bytes<float>({1})), "Invalid data format:INTE != FLOA");
    EXPECT_EQ(read_error<signed char>(QByteArray("XY\0Z", 4)), "Invalid data format:UCHA != XY");
    EXPECT_EQ(read_error<float>(QByteArray("FLO")), "Invalid read.");
    EXPECT_EQ(read_error<float>(QByteArray()), "Invalid read.");
}

TEST(BinaryArray, FloatsComeBackBitIdentical)
{
    // No denormals: the program runs with denormals read as zero, as the tests do.
    std::vector<float> const values = {0.0f, -0.0f, 1.0f / 3.0f, std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::max(), -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(), 2999.75f};
    QByteArray bytes = write_bytes(values);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::vector<float> back(values.size(), 7.0f);
    ASSERT_EQ(read_binary_array(&buffer, back.data(), int(back.size())), int(values.size()));
    EXPECT_EQ(std::memcmp(back.data(), values.data(), values.size() * sizeof(float)), 0);
    EXPECT_TRUE(buffer.atEnd());
}

TEST(BinaryArray, ReadNeverWritesPastRoomAndReturnsTheStoredCount)
{
    QByteArray bytes = write_bytes<int>({1, 2, 3, 4});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    int values[3] = {0, 0, -9};
    EXPECT_EQ(read_binary_array(&buffer, values, 2), 4);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], -9);
    // The rest stays on the device.
    EXPECT_EQ(buffer.bytesAvailable(), 8);
}

TEST(BinaryArray, DataThatEndsEarlyReadsZerosAndAnEmptyArrayStoresNothing)
{
    QByteArray bytes = QByteArray::fromHex("494E5445" "00000003" "00000005" "0000");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    int values[3] = {9, 9, 9};
    EXPECT_EQ(read_binary_array(&buffer, values, 3), 3);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 0);

    QByteArray empty = write_bytes<float>({});
    QBuffer emptyBuffer(&empty);
    emptyBuffer.open(QIODevice::ReadOnly);
    float untouched = 4.0f;
    EXPECT_EQ(read_binary_array(&emptyBuffer, &untouched, 1), 0);
    EXPECT_EQ(untouched, 4.0f);

    // A negative count reads nothing either.
    QByteArray negative = QByteArray::fromHex("464C4F41" "FFFFFFFF" "3FF8000000000000");
    QBuffer negativeBuffer(&negative);
    negativeBuffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(read_binary_array(&negativeBuffer, &untouched, 1), -1);
    EXPECT_EQ(untouched, 4.0f);
}

TEST(BinaryArray, ArraysFollowEachOtherOnOneDevice)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    float const f[2] = {0.5f, 8.0f};
    int const i[1] = {-7};
    write_binary_array(&buffer, f, 2);
    write_binary_array(&buffer, i, 1);
    buffer.seek(0);
    float fb[2] = {};
    int ib[1] = {};
    EXPECT_EQ(read_binary_array(&buffer, fb, 2), 2);
    EXPECT_EQ(read_binary_array(&buffer, ib, 1), 1);
    EXPECT_EQ(fb[1], 8.0f);
    EXPECT_EQ(ib[0], -7);
    EXPECT_TRUE(buffer.atEnd());
}

} // namespace

namespace {

// The layout as a QDataStream left at its defaults writes it, element by element.
QByteArray stream_reference(std::vector<float> const& values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.writeRawData("FLOA", 4);
    stream << qint32(values.size());
    for (float v : values)
        stream << double(v);
    return bytes;
}

TEST(BinaryArray, AnyRangeOfTheBytesIsThatPieceOfTheWholeArray)
{
    std::vector<float> values;
    for (int i = 0; i < 40000; ++i)
        values.push_back(float(i % 3000) * 0.37f - 11.0f + (i % 7 == 0 ? std::numeric_limits<float>::denorm_min() : 0.0f));
    QByteArray const whole = stream_reference(values);
    ASSERT_EQ(write_bytes(values), whole);
    ASSERT_EQ(binary_array_size(BinaryArrayType::FLOAT, int(values.size())), std::size_t(whole.size()));
    // Inside the header, across its end, splitting elements, the very end.
    struct Range
    {
        std::size_t begin, end;
    };
    for (Range const r : {Range{0, 3}, Range{2, 13}, Range{8, 16}, Range{11, 101}, Range{13, 14}, Range{4093, 70001},
                          Range{std::size_t(whole.size()) - 5, std::size_t(whole.size())}}) {
        std::vector<unsigned char> piece(r.end - r.begin);
        binary_array_bytes(values.data(), int(values.size()), r.begin, r.end, piece.data());
        EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(piece.data()), int(piece.size())),
                  whole.mid(int(r.begin), int(r.end - r.begin)))
            << r.begin << ".." << r.end;
    }
    std::vector<int> ints = {0, -1, 7, 1 << 30};
    std::vector<unsigned char> intBytes(binary_array_size(BinaryArrayType::INT, 4));
    binary_array_bytes(ints.data(), 4, 0, intBytes.size(), intBytes.data());
    EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(intBytes.data()), int(intBytes.size())), write_bytes(ints));
}

} // namespace
