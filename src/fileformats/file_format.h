#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QFile>
#include <QPixmap>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>

#include <quazip/quazip.h>

#include "common/painter/artwork_memory.h"

class Image;
class LayerBitmap;
class QuaZipFile;

// The bounds a reader checks before it trusts a number from a file: an
// artwork beyond them is refused rather than allocated.
struct ArtworkLimits
{
    // Canvas width and height, each, and canvas or picture pixels: the
    // bounds every canvas made from a size is held to.
    static constexpr int kMaxSide = int(ArtworkMemory::kMaxSide);
    static constexpr qint64 kMaxPixels = ArtworkMemory::kMaxPixels;
    // Stored layers of one document.
    static constexpr int kMaxLayers = 1000;
    // Entries of one container: a document has three per layer and three more.
    static constexpr int kMaxEntries = 3 * kMaxLayers + 1024;
    // The text of "artwork.xml".
    static constexpr qint64 kMaxXmlBytes = qint64(16) << 20;
    // A paper picture.
    static constexpr qint64 kMaxPaperBytes = qint64(64) << 20;
};

// A container opened for reading with UTF-8 entry names, over an unbuffered
// file: the directory parser reads a few bytes at a time and seeks between
// them, and a buffered file would refill a whole buffer for each read (a
// crafted directory of long extra fields took seconds per entry).
class ContainerReader
{
public:
    explicit ContainerReader(QString const& path);
    bool Open();
    QuaZip& Zip() { return mZip; }

private:
    QFile mFile;
    QuaZip mZip;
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
    // and sampling. False when the file cannot be read or the container, its
    // "artwork.xml" or the canvas is unusable; problem, when given, then says
    // why, for the user.
    static bool ReadArtworkInfo(QString const& path, float size[2], int* layerCount, int* safeBoundary, int* units,
                                float* sampling, QString* problem = nullptr);
    // The parsing part. Sampling, units and safe boundary are stored as soon
    // as the canvas element is found, whatever follows: units outside 0 to 2
    // read as 0 and a sampling that is not a number of at least 1 as 1. The
    // size must be finite, above 0 and within ArtworkLimits, and the safe
    // boundary from 0 to less than half the smaller side, or the result is
    // false with the size not stored.
    static bool ParseArtworkInfo(QByteArray const& xml, float size[2], int* layerCount, int* safeBoundary, int* units,
                                 float* sampling, QString* problem = nullptr);

    // The decoded "canvas.png" of the container, a null pixmap when there is
    // none or it is beyond ArtworkLimits.
    static QPixmap LoadPreview(QString const& path);

    // Reads the open entry to its end, at most maxSize bytes, into data;
    // false on a read error or when there is more.
    static bool ReadOpenEntry(QuaZipFile& file, qint64 maxSize, QByteArray& data);
    // Whether the open container's entry count is one to trust: at least one
    // entry, at most ArtworkLimits::kMaxEntries, and no more than the file at
    // path has room for (every entry takes 46 bytes of directory at least).
    // Walking a directory that claims more costs time for nothing.
    static bool EntryCountPlausible(QuaZip& zip, QString const& path);
    // The canvas resolution stored in the pictures, and back: the nearest
    // dots per metre, and a reading within 0.05 of a whole number of dots per
    // inch snaps to it, so the usual resolutions survive any number of cycles.
    static int DotsPerMeter(float dotsPerInch);
    static float DotsPerInch(int dotsPerMeter);
    // Decodes a layer's picture into image when it is exactly width x height,
    // its size read from the header first and held to the artwork limits; its
    // dots per metre into dotsPerMeterX when given. False for anything else.
    static bool ReadPictureInto(Image* image, QByteArray const& data, int width, int height, int* dotsPerMeterX);
    // Reads the layer pictures of the container at path into the layers a
    // load made (by position; positionOf gives an entry's position, or -1 for
    // an entry that is no layer picture), each at its image's full size, as
    // the writers store them. Pictures of layers the load did not make are
    // passed over. A picture's resolution, when it has one, goes to
    // *dotsPerInch. False on a damaged container or a picture that does not
    // fit its layer.
    static bool LoadLayerPictures(QString const& path, std::map<int, LayerBitmap*> const& layers,
                                  std::function<int(QString const&)> const& positionOf, float* dotsPerInch);

    // The text of the XML bytes as the readers parse it: UTF-8 up to the first
    // zero byte.
    static QString XmlText(QByteArray const& xml);
};
