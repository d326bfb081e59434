#include "common/painter/images/tiff_writer.h"

#include <QFileInfo>
#include <QSaveFile>

#include <vector>

namespace {

// The directory holds its entries in ascending tag order.
constexpr int kTiffEntryCount = 14;
constexpr std::uint32_t kTiffDirectoryOffset = 8;
constexpr std::uint32_t kTiffDirectorySize = 2 + kTiffEntryCount * 12 + 4;
constexpr std::uint32_t kTiffBitsOffset = kTiffDirectoryOffset + kTiffDirectorySize;
constexpr std::uint32_t kTiffXResolutionOffset = kTiffBitsOffset + 8;
constexpr std::uint32_t kTiffYResolutionOffset = kTiffXResolutionOffset + 8;
constexpr std::uint32_t kTiffStripOffset = kTiffYResolutionOffset + 8;

enum TiffType : std::uint16_t { TIFF_SHORT = 3, TIFF_LONG = 4, TIFF_RATIONAL = 5 };

void tiff_put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void tiff_put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(v >> shift & 0xff));
}

// One directory entry; a SHORT value sits in the low half of the field.
void tiff_entry(std::vector<unsigned char>& out, std::uint16_t tag, TiffType type, std::uint32_t count,
                std::uint32_t value)
{
    tiff_put16(out, tag);
    tiff_put16(out, type);
    tiff_put32(out, count);
    if (type == TIFF_SHORT && count == 1) {
        tiff_put16(out, static_cast<std::uint16_t>(value));
        tiff_put16(out, 0);
    } else {
        tiff_put32(out, value);
    }
}

bool tiff_write_all(QSaveFile& file, unsigned char const* data, std::size_t size)
{
    return file.write(reinterpret_cast<char const*>(data), qint64(size)) == qint64(size);
}

} // namespace

bool write_tiff_rgba16(QString const& path, int width, int height, std::uint16_t const* samples)
{
    if (path.isEmpty() || QFileInfo(path).isRelative() || width <= 0 || height <= 0 || !samples)
        return false;
    std::uint64_t const rowBytes = std::uint64_t(width) * 8;
    std::uint64_t const stripBytes = rowBytes * std::uint64_t(height);
    if (kTiffStripOffset + stripBytes > 0xffffffffull)
        return false;

    std::vector<unsigned char> head;
    head.reserve(kTiffStripOffset);
    head.push_back('I');
    head.push_back('I');
    tiff_put16(head, 42);
    tiff_put32(head, kTiffDirectoryOffset);
    tiff_put16(head, kTiffEntryCount);
    tiff_entry(head, 256, TIFF_LONG, 1, std::uint32_t(width));          // image width
    tiff_entry(head, 257, TIFF_LONG, 1, std::uint32_t(height));         // image length
    tiff_entry(head, 258, TIFF_SHORT, 4, kTiffBitsOffset);              // bits per sample
    tiff_entry(head, 259, TIFF_SHORT, 1, 1);                            // no compression
    tiff_entry(head, 262, TIFF_SHORT, 1, 2);                            // RGB
    tiff_entry(head, 273, TIFF_LONG, 1, kTiffStripOffset);              // strip offset
    tiff_entry(head, 277, TIFF_SHORT, 1, 4);                            // samples per pixel
    tiff_entry(head, 278, TIFF_LONG, 1, std::uint32_t(height));         // rows per strip
    tiff_entry(head, 279, TIFF_LONG, 1, std::uint32_t(stripBytes));     // strip byte count
    tiff_entry(head, 282, TIFF_RATIONAL, 1, kTiffXResolutionOffset);    // x resolution
    tiff_entry(head, 283, TIFF_RATIONAL, 1, kTiffYResolutionOffset);    // y resolution
    tiff_entry(head, 284, TIFF_SHORT, 1, 1);                            // interleaved samples
    tiff_entry(head, 296, TIFF_SHORT, 1, 2);                            // resolution in inches
    tiff_entry(head, 338, TIFF_SHORT, 1, 2);                            // unassociated alpha
    tiff_put32(head, 0);                                                // no further directory
    for (int i = 0; i < 4; ++i)
        tiff_put16(head, 16);
    for (int i = 0; i < 2; ++i) {
        tiff_put32(head, 72);
        tiff_put32(head, 1);
    }
    if (head.size() != kTiffStripOffset)
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !tiff_write_all(file, head.data(), head.size()))
        return false;
    std::vector<unsigned char> row;
    row.reserve(std::size_t(rowBytes));
    std::size_t const rowSamples = std::size_t(width) * 4;
    for (int r = 0; r < height; ++r) {
        row.clear();
        std::uint16_t const* in = samples + std::size_t(r) * rowSamples;
        for (std::size_t i = 0; i < rowSamples; ++i)
            tiff_put16(row, in[i]);
        if (!tiff_write_all(file, row.data(), row.size()))
            return false;
    }
    return file.commit();
}
