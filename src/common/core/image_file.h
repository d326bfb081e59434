#pragma once

#include <QString>

#include <stdexcept>

class QImage;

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
