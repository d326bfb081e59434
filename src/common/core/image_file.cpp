#include "common/core/image_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <new>
#include <stdexcept>

namespace {

[[noreturn]] void fail(QString const& path, QString const& reason)
{
    QString const text = QCoreApplication::translate("ImageFile", "Unable to load the image '%1'.\n\nError: %2")
                             .arg(path, reason);
    throw ImageFileError(text, reason);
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
