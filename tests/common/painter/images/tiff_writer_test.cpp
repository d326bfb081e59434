#include "common/painter/images/tiff_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace {

QByteArray tiff_writer_test_read(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TiffWriter, RefusedPicturesKeepThePreviousFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath("kept.tif");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    std::vector<std::uint16_t> const samples(4 * 4, 7);
    struct Case
    {
        int width, height;
        bool hasSamples;
    } const cases[] = {{0, 1, true}, {1, 0, true}, {-2, 2, true}, {2, 2, false}, {1 << 30, 1 << 20, true}};
    for (Case const& c : cases) {
        EXPECT_FALSE(write_tiff_rgba16(path, c.width, c.height, c.hasSamples ? samples.data() : nullptr))
            << c.width << "x" << c.height;
        EXPECT_EQ(tiff_writer_test_read(path), QByteArray("kept"));
    }
}

TEST(TiffWriter, ReplacesTheFileWithTheSamplesInFileOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath("replaced.tif");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    std::vector<std::uint16_t> samples(3 * 2 * 4);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::uint16_t(0x0102 * (i + 1));
    ASSERT_TRUE(write_tiff_rgba16(path, 3, 2, samples.data()));
    QByteArray const b = tiff_writer_test_read(path);
    int const strip = b.size() - int(samples.size()) * 2;
    ASSERT_GT(strip, 8) << "the old, longer content is gone";
    EXPECT_EQ(b.left(4), QByteArray("II\x2a\x00", 4));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        int const at = strip + int(i) * 2;
        EXPECT_EQ(std::uint8_t(b.at(at)) | std::uint8_t(b.at(at + 1)) << 8, samples[i]) << "sample " << i;
    }
}

} // namespace
