#pragma once

// Turns fuzzer input into document files for the container readers: raw
// bytes, a list of entries packed into a well-formed zip, or given entries.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace fuzz_input {

// Reads n bytes from the input, fewer at its end.
inline QByteArray take(uint8_t const*& data, size_t& size, size_t n)
{
    n = n < size ? n : size;
    QByteArray bytes(reinterpret_cast<char const*>(data), int(n));
    data += n;
    size -= n;
    return bytes;
}

inline void write_zip(QString const& path, std::initializer_list<std::pair<QString, QByteArray>> entries)
{
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdCreate))
        return;
    for (auto const& entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)))
            break;
        file.write(entry.second);
        file.close();
    }
    zip.close();
}

// Entries as (name length, name, two-byte data length, data), at most 64.
inline void write_entries(QString const& path, uint8_t const* data, size_t size)
{
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdCreate))
        return;
    for (int entries = 0; size > 0 && entries < 64; ++entries) {
        QByteArray const name = take(data, size, take(data, size, 1).isEmpty() ? 0 : data[-1]);
        QByteArray const lengthBytes = take(data, size, 2);
        size_t const length = lengthBytes.size() == 2
                                  ? size_t(uint8_t(lengthBytes[0])) | size_t(uint8_t(lengthBytes[1])) << 8
                                  : 0;
        QByteArray const bytes = take(data, size, length);
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromUtf8(name))))
            break;
        file.write(bytes);
        file.close();
    }
    zip.close();
}

inline bool write_raw(QString const& path, uint8_t const* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(reinterpret_cast<char const*>(data), qint64(size));
    return true;
}

// A PNG of one colour, as a layer picture beside the text entries.
inline QByteArray solid_png(int side, QColor const& color)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The first byte chooses the form of the rest: 0 modulo 3, the bytes of the
// container itself; 1, a list of entries packed into a well-formed zip; 2,
// the text of "artwork.xml" packed with the layer picture. False when there
// is nothing to read.
inline bool write_document(QString const& path, uint8_t const* data, size_t size, QByteArray const& picture)
{
    if (size == 0)
        return false;
    int const form = data[0] % 3;
    ++data;
    --size;
    QFile::remove(path);
    if (form == 1) {
        write_entries(path, data, size);
        return true;
    }
    if (form == 2) {
        QByteArray const xml(reinterpret_cast<char const*>(data), int(size));
        write_zip(path, {{"artwork.xml", xml}, {"layer0.png", picture}});
        return true;
    }
    return write_raw(path, data, size);
}

} // namespace fuzz_input
