#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

#include "common/core/image_file.h"
#include "crafted_png.h"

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

namespace {

// A picture with a red block at its top-left corner, a green one ending at
// (39, 39) and blue elsewhere, saved in the format (blocks: JPEG blurs
// single pixels).
QString save_marked(QString const& path, QSize size, char const* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 8, 8), QColor(255, 0, 0));
    painter.fillRect(QRect(32, 32, 8, 8), QColor(0, 255, 0));
    painter.end();
    return image.save(path, format, 100) ? path : QString();
}

// A BMP header declaring width x height, 24 bits, with no pixels behind it.
QByteArray bmp_declaring(qint32 width, qint32 height)
{
    QByteArray header(54, '\0');
    auto put = [&header](int at, quint32 v) {
        for (int k = 0; k < 4; ++k)
            header[at + k] = char((v >> (8 * k)) & 0xff);
    };
    header[0] = 'B';
    header[1] = 'M';
    put(2, 54);
    put(10, 54);
    put(14, 40);
    put(18, quint32(width));
    put(22, quint32(height));
    header[26] = 1;
    header[28] = 24;
    return header;
}

} // namespace

TEST(ReadImageCorner, GivesTheTopLeftCornerUnscaledAndDecodesNoMore)
{
    QTemporaryDir dir;
    auto written = [&dir](QString const& name, QByteArray const& bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? file.fileName() : QString();
    };
    struct Case
    {
        char const* what;
        QString path;
        QSize size;
        QSize expected;
        // Whether (0, 0) and (39, 39) hold the marks; else the checkerboard.
        bool marked;
    };
    Case const cases[] = {
        {"a PNG larger than the corner", save_marked(dir.filePath("large.png"), {300, 200}, "PNG"), {40, 40}, {40, 40},
         true},
        {"a PNG smaller than the corner", save_marked(dir.filePath("small.png"), {12, 10}, "PNG"), {40, 40}, {12, 10}, true},
        {"a wide corner of a tall PNG", save_marked(dir.filePath("tall.png"), {30, 300}, "PNG"), {34, 24}, {30, 24},
         true},
        // Data for its first rows only: decoding the whole would fail, after
        // allocating a quarter of a gigabyte.
        {"a PNG of 8000 x 8000 cut after its first rows", written("cut.png", png_cut_after_rows(8000, 8000, 48)),
         {40, 40}, {40, 40}, false},
        {"a JPEG", save_marked(dir.filePath("photo.jpg"), {120, 90}, "JPEG"), {40, 40}, {40, 40}, true},
        {"a BMP", save_marked(dir.filePath("plain.bmp"), {120, 90}, "BMP"), {40, 40}, {40, 40}, true},
        {"a BMP declaring more pixels than the bound", written("huge.bmp", bmp_declaring(5000, 5000)), {40, 40}, {0, 0},
         false},
        {"no picture", written("text.png", "not a picture at all"), {40, 40}, {0, 0}, false},
        {"a missing file", dir.filePath("missing.png"), {40, 40}, {0, 0}, false},
        {"an empty corner", save_marked(dir.filePath("zero.png"), {30, 30}, "PNG"), {0, 40}, {0, 0}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.path.isEmpty());
        QImage const corner = read_image_corner(c.path, c.size);
        ASSERT_EQ(corner.size(), c.expected);
        if (corner.isNull())
            continue;
        QSize const s = corner.size();
        if (c.marked) {
            // JPEG blurs its colours a little.
            EXPECT_GT(qRed(corner.pixel(0, 0)), 160);
            EXPECT_LT(qBlue(corner.pixel(0, 0)), 90);
            if (s.width() > 39 && s.height() > 39)
                EXPECT_GT(qGreen(corner.pixel(39, 39)), 160) << "the corner was scaled, not cut";
            EXPECT_GT(qBlue(corner.pixel(s.width() - 1, 1)), 160);
        } else {
            EXPECT_EQ(QColor(corner.pixel(0, 0)), QColor(60, 60, 60));
            EXPECT_EQ(QColor(corner.pixel(1, 0)), QColor(255, 255, 255));
            EXPECT_EQ(QColor(corner.pixel(39, 39)), QColor(60, 60, 60));
        }
    }
}
