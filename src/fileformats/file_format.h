#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QPixmap>
#include <QString>
#include <QtGlobal>

class QuaZipFile;

// The bounds a reader checks before it trusts a number from a file: an
// artwork beyond them is refused rather than allocated.
struct ArtworkLimits
{
    // Canvas width and height, each.
    static constexpr int kMaxSide = 32768;
    // Canvas or picture pixels (a 512 MB image).
    static constexpr qint64 kMaxPixels = qint64(1) << 27;
    // Stored layers of one document.
    static constexpr int kMaxLayers = 1000;
    // Entries of one container.
    static constexpr int kMaxEntries = 100000;
    // The text of "artwork.xml".
    static constexpr qint64 kMaxXmlBytes = qint64(16) << 20;
    // A paper picture.
    static constexpr qint64 kMaxPaperBytes = qint64(64) << 20;
};

// The base of the artwork document formats, with the container operations
// they share. Its operations need no object.
class FileFormat
{
public:
    FileFormat() = default;
    ~FileFormat() = default;

    // Takes the entry called name (exact, case-sensitive) out of the zip file
    // at path into data; a later entry of the same name wins. False, with
    // data untouched, when the file is no zip, holds no such entry, the entry
    // is longer than maxSize bytes or anything reports an error.
    static bool ReadEntry(QString const& path, QString const& name, QByteArray& data,
                          qint64 maxSize = ArtworkLimits::kMaxXmlBytes);

    // parent's first child element tag; throws std::runtime_error
    // "error: missing <" + tag + "> tag" when there is none.
    static QDomElement GetRequiredChild(QDomElement const& parent, QString const& tag);

    // The canvas information of the document at path, read before anything is
    // set up: size, number of child nodes of "layers", safe boundary, units
    // and sampling. False when the container, its "artwork.xml" or the canvas
    // is unusable.
    static bool ReadArtworkInfo(QString const& path, float size[2], int* layerCount, int* safeBoundary, int* units,
                                float* sampling);
    // The parsing part. Sampling, units and safe boundary are stored as soon
    // as the canvas element is found, whatever follows: units outside 0 to 2
    // read as 0 and a sampling that is not a number of at least 1 as 1. The
    // size must be finite, above 0 and within ArtworkLimits, and the safe
    // boundary from 0 to less than half the smaller side, or the result is
    // false with the size not stored.
    static bool ParseArtworkInfo(QByteArray const& xml, float size[2], int* layerCount, int* safeBoundary, int* units,
                                 float* sampling);

    // The decoded "canvas.png" of the container, a null pixmap when there is
    // none or it is beyond ArtworkLimits.
    static QPixmap LoadPreview(QString const& path);

    // Reads the open entry to its end, at most maxSize bytes, into data;
    // false on a read error or when there is more.
    static bool ReadOpenEntry(QuaZipFile& file, qint64 maxSize, QByteArray& data);
    // The text of the XML bytes as the readers parse it: UTF-8 up to the first
    // zero byte.
    static QString XmlText(QByteArray const& xml);
};
