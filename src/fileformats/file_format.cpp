#include "fileformats/file_format.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFileInfo>
#include <QImageReader>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/core/regular_file.h"
#include "common/core/text_utils.h"
#include "common/core/xml_document.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/qimage_conversions.h"
#include "parameters/scoped_guard.h"

namespace {

char const* const kNoArtwork = "The file is not an artwork document, or it is damaged.";

bool size_within_limits(qint64 width, qint64 height) { return ArtworkMemory::WithinLimits(width, height); }

quint32 le32(char const* p)
{
    auto const* b = reinterpret_cast<unsigned char const*>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint16 le16(char const* p)
{
    auto const* b = reinterpret_cast<unsigned char const*>(p);
    return quint16(b[0] | b[1] << 8);
}

// Walks the container's central directory before the zip library does: the
// end record must lie in the file's last 64 kB, the directory inside the
// file before it, and every header must fit with short names, extra fields
// and comments (the library parses long extra fields a byte at a time).
// Archives that need the 64-bit extensions are refused: none of ours does.
bool central_directory_sane(QFile& file)
{
    constexpr qint64 kEndRecord = 22;
    constexpr int kMaxField = 4096;
    qint64 const size = file.size();
    if (size < kEndRecord)
        return false;
    qint64 const tailStart = std::max<qint64>(0, size - kEndRecord - 65535);
    if (!file.seek(tailStart))
        return false;
    QByteArray const tail = file.read(size - tailStart);
    if (tail.size() != size - tailStart)
        return false;
    int end = -1;
    for (int i = tail.size() - int(kEndRecord); i >= 0; --i) {
        if (le32(tail.constData() + i) == 0x06054b50u) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return false;
    char const* const record = tail.constData() + end;
    quint16 const entries = le16(record + 10);
    quint32 const directorySize = le32(record + 12);
    quint32 const directoryOffset = le32(record + 16);
    qint64 const endPosition = tailStart + end;
    if (entries == 0xffff || directorySize == 0xffffffffu || directoryOffset == 0xffffffffu
        || qint64(directoryOffset) + directorySize > endPosition)
        return false;
    if (!file.seek(directoryOffset))
        return false;
    QByteArray const directory = file.read(directorySize);
    if (directory.size() != int(directorySize))
        return false;
    int at = 0;
    for (int i = 0; i < entries; ++i) {
        if (at + 46 > directory.size() || le32(directory.constData() + at) != 0x02014b50u)
            return false;
        int const name = le16(directory.constData() + at + 28);
        int const extra = le16(directory.constData() + at + 30);
        int const comment = le16(directory.constData() + at + 32);
        if (name > kMaxField || extra > kMaxField || comment > kMaxField)
            return false;
        at += 46 + name + extra + comment;
        if (at > directory.size())
            return false;
    }
    return file.seek(0);
}

} // namespace

ContainerReader::ContainerReader(QString const& path) : mFile(path), mZip(&mFile) {}

bool ContainerReader::Open()
{
    if (!open_regular_file(mFile) || !central_directory_sane(mFile))
        return false;
    mZip.setFileNameCodec("UTF-8");
    return mZip.open(QuaZip::mdUnzip);
}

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

bool FileFormat::EntryCountPlausible(QuaZip& zip, QString const& path)
{
    int const entries = zip.getEntriesCount();
    return entries > 0 && entries <= ArtworkLimits::kMaxEntries && qint64(entries) * 46 <= QFileInfo(path).size();
}

QString FileFormat::XmlText(QByteArray const& xml)
{
    int const zero = xml.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? xml : xml.left(zero));
}

bool FileFormat::ReadEntry(QString const& path, QString const& name, QByteArray& data, qint64 maxSize)
{
    ContainerReader container(path);
    if (!container.Open())
        return false;
    QuaZip& zip = container.Zip();
    if (!EntryCountPlausible(zip, path)) {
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
                                 float* sampling, QString* problem)
{
    QString reason;
    ScopedGuard const tell([&] {
        if (problem)
            *problem = reason;
    });
    {
        // The system's reason ("Permission denied") is the one to give.
        QFile file(path);
        if (!open_regular_file(file, &reason))
            return false;
    }
    QByteArray xml;
    if (!ReadEntry(path, "artwork.xml", xml)) {
        reason = kNoArtwork;
        return false;
    }
    return ParseArtworkInfo(xml, size, layerCount, safeBoundary, units, sampling, &reason);
}

bool FileFormat::ParseArtworkInfo(QByteArray const& xml, float size[2], int* layerCount, int* safeBoundary,
                                  int* units, float* sampling, QString* problem)
{
    auto refuse = [problem](QString const& reason) {
        if (problem)
            *problem = reason;
        return false;
    };
    QDomDocument document;
    if (!read_xml_document(XmlText(xml), document))
        return refuse(kNoArtwork);
    QDomElement const root = document.documentElement();
    QDomElement const canvas = root.firstChildElement("canvas");
    if (canvas.isNull() || !canvas.hasAttribute("width") || !canvas.hasAttribute("height"))
        return refuse(kNoArtwork);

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

    QString const sizeText = canvas.attribute("width") + " x " + canvas.attribute("height");
    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height))
        return refuse(QString("The canvas size is invalid (%1 pixels).").arg(sizeText));
    // The set-up rounds the size to whole pixels.
    qint64 const w = qint64(std::lround(width)), h = qint64(std::lround(height));
    if (!size_within_limits(w, h))
        return refuse(ArtworkMemory::TooLargeText(sizeText));
    if (boundary < 0 || qint64(boundary) * 2 >= std::min(w, h))
        return refuse(QString("The safe boundary is invalid (%1 pixels).").arg(boundary));
    size[0] = width;
    size[1] = height;
    QDomElement const layers = root.firstChildElement("layers");
    if (layers.isNull())
        return refuse(kNoArtwork);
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

int FileFormat::DotsPerMeter(float dotsPerInch)
{
    double const value = std::round(double(dotsPerInch) * 39.37007874015748);
    if (!std::isfinite(value) || value < 1.0)
        return 0;
    return value > 1e9 ? 1000000000 : int(value);
}

float FileFormat::DotsPerInch(int dotsPerMeter)
{
    double const value = double(dotsPerMeter) * 0.0254;
    double const whole = std::round(value);
    if (std::fabs(value - whole) < 0.05)
        return float(whole);
    return float(std::round(value * 100.0) / 100.0);
}

bool FileFormat::LoadLayerPictures(QString const& path, std::map<int, LayerBitmap*> const& layers,
                                   std::function<int(QString const&)> const& positionOf, float* dotsPerInch)
{
    ContainerReader container(path);
    if (!container.Open())
        return false;
    QuaZip& zip = container.Zip();
    if (!EntryCountPlausible(zip, path))
        return false;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        if (info.name == "artwork.xml")
            continue;
        int const n = positionOf(info.name);
        auto const target = layers.find(n);
        if (n < 0 || target == layers.end())
            continue;
        Image* const image = target->second->mpImage;
        if (!image)
            continue;
        qint64 const limit = qint64(image->mFullWidth) * image->mFullHeight * 4 + (qint64(1) << 20);
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray data;
        if (!ReadOpenEntry(file, std::min(limit, ArtworkLimits::kMaxPixels * 4), data))
            return false;
        file.close();
        if (file.getZipError() != UNZ_OK)
            return false;
        int dotsPerMeter = 0;
        if (!ReadPictureInto(image, data, image->mFullWidth, image->mFullHeight, &dotsPerMeter))
            return false;
        if (dotsPerMeter > 0 && dotsPerInch)
            *dotsPerInch = DotsPerInch(dotsPerMeter);
    }
    bool const ok = zip.getZipError() == UNZ_OK;
    zip.close();
    return ok;
}

bool FileFormat::ReadPictureInto(Image* image, QByteArray const& data, int width, int height, int* dotsPerMeterX)
{
    if (!image)
        return false;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize const size = reader.size();
    if (!size.isValid() || !size_within_limits(size.width(), size.height()) || size.width() != width
        || size.height() != height)
        return false;
    QImage picture = reader.read();
    if (picture.isNull())
        return false;
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return false;
    if (dotsPerMeterX)
        *dotsPerMeterX = picture.dotsPerMeterX();
    qimage_to_image(&picture, image, BoundingBox<int>(), Coord2d<int>(0, 0));
    return true;
}
