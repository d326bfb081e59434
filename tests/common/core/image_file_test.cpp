#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

#include "common/core/image_file.h"

namespace {

quint32 crc32_of(QByteArray const& bytes)
{
    quint32 c = 0xffffffffu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

std::string load_error(QString const& path, QImage& image)
{
    try {
        load_image_file(image, path);
    } catch (std::runtime_error const& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(LoadImageFile, ReadsByContentWhateverTheExtension)
{
    QTemporaryDir dir;
    QImage source(7, 5, QImage::Format_ARGB32);
    source.fill(qRgba(10, 20, 30, 255));
    QString const path = dir.filePath("picture.jpg");
    ASSERT_TRUE(source.save(path, "PNG"));

    QImage image;
    load_image_file(image, path);
    ASSERT_EQ(image.size(), QSize(7, 5));
    EXPECT_EQ(image.pixel(3, 2), qRgba(10, 20, 30, 255));
}

TEST(LoadImageFile, FailuresNameTheFileAndTheReasonAndKeepTheImage)
{
    QTemporaryDir dir;
    QString const garbage = dir.filePath("garbage.png");
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    f.close();

    for (QString const& path : {dir.filePath("missing.png"), garbage}) {
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        std::string const text = load_error(path, image);
        std::string const head = "Unable to load the image '" + path.toStdString() + "'.\n\nError: ";
        ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
        EXPECT_GT(text.size(), head.size());
        EXPECT_EQ(image.size(), QSize(2, 2));
        EXPECT_EQ(image.pixel(0, 0), QColor(Qt::red).rgba());
    }
}

// The reason alone is what a caller shows beside its own words.
TEST(LoadImageFile, TheErrorCarriesTheSystemsReasonApart)
{
    QTemporaryDir dir;
    QString const garbage = dir.filePath("garbage.png");
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    f.close();
    struct Row
    {
        QString path;
        QString reason;
    };
    Row const rows[] = {
        // Refused even to the super-user.
        {"/proc/sys/vm/drop_caches", "Permission denied"},
        {dir.filePath("missing.png"), "No such file or directory"},
        {garbage, "Unsupported image format"},
    };
    for (Row const& row : rows) {
        QImage image;
        try {
            load_image_file(image, row.path);
            ADD_FAILURE() << row.path.toStdString();
        } catch (ImageFileError const& e) {
            EXPECT_EQ(e.Reason(), row.reason) << row.path.toStdString();
            EXPECT_EQ(std::string(e.what()),
                      "Unable to load the image '" + row.path.toStdString() + "'.\n\nError: " + row.reason.toStdString());
        }
    }
}

TEST(LoadImageFile, RefusesPicturesLargerThanTheBoundBeforeDecoding)
{
    // A PNG header claiming 20000 x 20000 pixels, with no pixel data behind it.
    QTemporaryDir dir;
    QImage small(1, 1, QImage::Format_ARGB32);
    small.fill(Qt::white);
    QString const path = dir.filePath("huge.png");
    ASSERT_TRUE(small.save(path, "PNG"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // IHDR width and height sit at bytes 16..23, big endian.
    for (int i : {16, 20}) {
        bytes[i] = 0;
        bytes[i + 1] = 0;
        bytes[i + 2] = char(0x4e);
        bytes[i + 3] = char(0x20);
    }
    // The chunk's CRC covers its type and data, bytes 12..28.
    quint32 const crc = crc32_of(bytes.mid(12, 17));
    for (int k = 0; k < 4; ++k)
        bytes[29 + k] = char((crc >> (24 - 8 * k)) & 0xff);
    f.seek(0);
    f.write(bytes);
    f.close();

    QImage image;
    std::string const text = load_error(path, image);
    EXPECT_NE(text.find("too large"), std::string::npos) << text;
    EXPECT_TRUE(image.isNull());
}
