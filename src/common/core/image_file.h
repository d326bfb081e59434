#pragma once

#include <QString>

#include <stdexcept>

class QByteArray;
class QImage;
class QSize;

// The largest picture, in pixels, load_image_file decodes: the size is read
// from the file's header first, so a hostile file cannot make us allocate more.
constexpr long long kMaxLoadedImagePixels = 1LL << 26;

// Why load_image_file could not read a picture: what() is the whole message,
// Reason() the cause alone ("Permission denied", "The image is too large
// (100000 x 100000 pixels).").
class ImageFileError : public std::runtime_error
{
public:
    ImageFileError(QString const& message, QString const& reason);
    QString const& Reason() const { return mReason; }

private:
    QString mReason;
};

// Reads the picture file at path into image, the format decided from the
// content. Throws ImageFileError "Unable to load the image '<path>'.\n\n
// Error: <reason>" when the file cannot be opened or read or is larger than
// kMaxLoadedImagePixels, and std::bad_alloc when the decoded picture cannot be
// allocated. image is left unchanged on failure.
void load_image_file(QImage& image, QString const& path);

// Reads a downloaded or dropped picture held in memory; the size is checked
// from the header before any pixels are decoded. A null image when the bytes
// are no picture or a larger one.
QImage picture_from_bytes(QByteArray const& bytes);

// A picture of another format than PNG whose reader cannot cut a corner is
// decoded for read_image_corner only up to this many pixels.
constexpr long long kMaxCornerSourcePixels = 2048LL * 2048;

// The top-left corner of the picture at path, size or less where the picture
// is smaller, unscaled: what a tile or a small preview shows of a picture.
// Only the corner is decoded: a PNG's first rows, a clip where the format's
// reader makes one; any other picture larger than kMaxCornerSourcePixels is
// not decoded at all. Null when nothing could be read.
QImage read_image_corner(QString const& path, QSize const& size);
