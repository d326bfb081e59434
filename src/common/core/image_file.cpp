#include "common/core/image_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

[[noreturn]] void fail(QString const& path, QString const& reason)
{
    QString const text = QCoreApplication::translate("ImageFile", "Unable to load the image '%1'.\n\nError: %2")
                             .arg(path, reason);
    throw ImageFileError(text, reason);
}

// libpng reports a failure by a jump back to the reading function; no C++
// object may live in the frames it skips, so the two functions that can be
// jumped into hold plain values only, and every buffer is made outside them.
void png_from_device(png_structp png, png_bytep data, png_size_t length)
{
    auto* const device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "short read");
}

void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void png_warned(png_structp, png_const_charp) {}

// The header, with every row read as 8-bit RGBA from here on.
bool png_read_header(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height, bool* interlaced)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, width, height, &depth, &colourType, &interlace, nullptr, nullptr);
    *interlaced = interlace != PNG_INTERLACE_NONE;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == png_size_t(*width) * 4;
}

bool png_read_rows(png_structp png, png_bytep row, int rows, unsigned char* out, std::size_t outStride,
                   std::size_t outBytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int y = 0; y < rows; ++y) {
        png_read_row(png, row, nullptr);
        std::copy(row, row + outBytes, out + std::size_t(y) * outStride);
    }
    return true;
}

// The corner of a PNG that is not interlaced: its first rows, no more.
// Null when the picture is interlaced (rows come in passes) or unreadable.
QImage png_corner(QIODevice& device, QSize const& size)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (!png)
        return QImage();
    png_infop info = png_create_info_struct(png);
    QImage corner;
    if (info) {
        png_set_read_fn(png, &device, png_from_device);
        png_uint_32 width = 0, height = 0;
        bool interlaced = false;
        if (png_read_header(png, info, &width, &height, &interlaced) && !interlaced && width > 0 && height > 0) {
            int const w = int(std::min<png_uint_32>(width, png_uint_32(size.width())));
            int const h = int(std::min<png_uint_32>(height, png_uint_32(size.height())));
            std::vector<png_byte> row(std::size_t(width) * 4);
            QImage rows(w, h, QImage::Format_RGBA8888);
            if (!rows.isNull()
                && png_read_rows(png, row.data(), h, rows.bits(), std::size_t(rows.bytesPerLine()), std::size_t(w) * 4))
                corner = rows.convertToFormat(QImage::Format_ARGB32);
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return corner;
}

} // namespace

ImageFileError::ImageFileError(QString const& message, QString const& reason)
    : std::runtime_error(message.toStdString())
    , mReason(reason)
{
}

void load_image_file(QImage& image, QString const& path)
{
    // Opened here, so that the reason is the system's ("Permission
    // denied"); the reader would call every file it cannot open not found.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    QSize const declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxLoadedImagePixels)
        fail(path, QCoreApplication::translate("ImageFile", "The image is too large (%1 x %2 pixels).")
                       .arg(declared.width())
                       .arg(declared.height()));
    QImage read;
    if (!reader.read(&read) || read.isNull()) {
        // A header that decodes to a sane size but no picture means the
        // pixels could not be allocated.
        if (declared.isValid() && reader.error() == QImageReader::UnknownError) {
            QImage const probe(declared, QImage::Format_ARGB32);
            if (probe.isNull())
                throw std::bad_alloc();
        }
        fail(path, reader.errorString());
    }
    image = read;
}

QImage picture_from_bytes(QByteArray const& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    QSize const size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxLoadedImagePixels)
        return QImage();
    QImage picture;
    if (!reader.read(&picture))
        return QImage();
    return picture;
}

QImage read_image_corner(QString const& path, QSize const& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QSize full;
    bool png = false;
    {
        QImageReader header(&file);
        header.setDecideFormatFromContent(true);
        full = header.size();
        png = header.format() == "png";
    }
    if (!full.isValid() || full.isEmpty() || !file.seek(0))
        return QImage();
    QRect const corner(QPoint(0, 0), size.boundedTo(full));
    if (png) {
        // Qt's reader decodes the whole picture for any clip.
        QImage const read = png_corner(file, corner.size());
        if (!read.isNull() || !file.seek(0))
            return read;
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (reader.supportsOption(QImageIOHandler::ClipRect)) {
        reader.setClipRect(corner);
        return reader.read();
    }
    if (qint64(full.width()) * full.height() > kMaxCornerSourcePixels)
        return QImage();
    QImage const whole = reader.read();
    return whole.isNull() ? QImage() : whole.copy(corner);
}
