#include "fileformats/file_format.h"

#include <QBuffer>
#include <QDomDocument>
#include <QImageReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/qt/toolkit/core/text_utils.h"

namespace {

bool size_within_limits(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= ArtworkLimits::kMaxSide && height <= ArtworkLimits::kMaxSide
           && width * height <= ArtworkLimits::kMaxPixels;
}

} // namespace

bool FileFormat::ReadOpenEntry(QuaZipFile& file, qint64 maxSize, QByteArray& data)
{
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        qint64 const got = file.read(chunk, sizeof(chunk));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (bytes.size() + got > maxSize)
            return false;
        bytes.append(chunk, int(got));
    }
    data = bytes;
    return true;
}

QString FileFormat::XmlText(QByteArray const& xml)
{
    int const zero = xml.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? xml : xml.left(zero));
}

bool FileFormat::ReadEntry(QString const& path, QString const& name, QByteArray& data, qint64 maxSize)
{
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    int const entries = zip.getEntriesCount();
    if (entries <= 0 || entries > ArtworkLimits::kMaxEntries) {
        zip.close();
        return false;
    }
    QByteArray found;
    bool read = false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        if (info.name != name)
            continue;
        if (info.uncompressedSize > quint64(maxSize))
            return false;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly) || file.getZipError() != UNZ_OK)
            return false;
        QByteArray bytes;
        if (!ReadOpenEntry(file, maxSize, bytes) || file.getZipError() != UNZ_OK || !file.atEnd())
            return false;
        file.close();
        if (file.getZipError() != UNZ_OK)
            return false;
        found = bytes;
        read = true;
    }
    bool const ok = zip.getZipError() == UNZ_OK;
    zip.close();
    if (!read || !ok || zip.getZipError() != UNZ_OK)
        return false;
    data = found;
    return true;
}

QDomElement FileFormat::GetRequiredChild(QDomElement const& parent, QString const& tag)
{
    QDomElement const child = parent.firstChildElement(tag);
    if (child.isNull())
        throw std::runtime_error("error: missing <" + tag.toStdString() + "> tag");
    return child;
}

bool FileFormat::ReadArtworkInfo(QString const& path, float size[2], int* layerCount, int* safeBoundary, int* units,
                                 float* sampling)
{
    QByteArray xml;
    if (!ReadEntry(path, "artwork.xml", xml))
        return false;
    return ParseArtworkInfo(xml, size, layerCount, safeBoundary, units, sampling);
}

bool FileFormat::ParseArtworkInfo(QByteArray const& xml, float size[2], int* layerCount, int* safeBoundary,
                                  int* units, float* sampling)
{
    QDomDocument document;
    if (!document.setContent(XmlText(xml), false))
        return false;
    QDomElement const root = document.documentElement();
    QDomElement const canvas = root.firstChildElement("canvas");
    if (canvas.isNull() || !canvas.hasAttribute("width") || !canvas.hasAttribute("height"))
        return false;

    float const width = string_to_float(canvas.attribute("width"), 0.0f);
    float const height = string_to_float(canvas.attribute("height"), 0.0f);
    float sample = string_to_float(canvas.attribute("sampling"), 1.0f);
    if (!std::isfinite(sample) || sample < 1.0f)
        sample = 1.0f;
    int unit = string_to_int(canvas.attribute("units"), 0);
    if (unit < 0 || unit > 2)
        unit = 0;
    int const boundary = string_to_int(canvas.attribute("safe_boundary"), 0);
    *sampling = sample;
    *units = unit;
    *safeBoundary = boundary;

    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height))
        return false;
    // The set-up rounds the size to whole pixels.
    qint64 const w = qint64(std::lround(width)), h = qint64(std::lround(height));
    if (!size_within_limits(w, h) || boundary < 0 || qint64(boundary) * 2 >= std::min(w, h))
        return false;
    size[0] = width;
    size[1] = height;
    QDomElement const layers = root.firstChildElement("layers");
    if (layers.isNull())
        return false;
    *layerCount = layers.childNodes().count();
    return true;
}

QPixmap FileFormat::LoadPreview(QString const& path)
{
    QByteArray png;
    if (!ReadEntry(path, "canvas.png", png, ArtworkLimits::kMaxPixels * 4))
        return QPixmap();
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize const size = reader.size();
    if (!size.isValid() || !size_within_limits(size.width(), size.height()))
        return QPixmap();
    return QPixmap::fromImage(reader.read());
}
