#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <zlib.h>

#include <string>

// A PNG whose header declares width x height over the pixels of a 1 x 1
// picture: a reader that trusts the header allocates for the declared size.
inline QByteArray png_declaring(quint32 width, quint32 height)
{
    QImage small(1, 1, QImage::Format_ARGB32);
    small.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // IHDR width and height sit at bytes 16..23, big endian; the chunk's
    // CRC, at 29..32, covers bytes 12..28.
    for (int k = 0; k < 4; ++k) {
        bytes[16 + k] = char((width >> (24 - 8 * k)) & 0xff);
        bytes[20 + k] = char((height >> (24 - 8 * k)) & 0xff);
    }
    quint32 crc = 0xffffffffu;
    for (char ch : bytes.mid(12, 17)) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xffffffffu;
    for (int k = 0; k < 4; ++k)
        bytes[29 + k] = char((crc >> (24 - 8 * k)) & 0xff);
    return bytes;
}

// An 8-bit RGB PNG that declares width x height but whose pixel data stops
// after its first rows: a checkerboard of dark grey (60, 60, 60) where x + y
// is even and white elsewhere. A reader that decodes the whole picture
// fails on it (after allocating for the declared size); one that reads only
// those first rows finds a picture.
inline QByteArray png_cut_after_rows(quint32 width, quint32 height, int rows)
{
    auto chunk = [](char const* type, QByteArray const& data) {
        QByteArray out;
        for (int k = 0; k < 4; ++k)
            out += char((quint32(data.size()) >> (24 - 8 * k)) & 0xff);
        QByteArray const body = QByteArray(type, 4) + data;
        out += body;
        quint32 const crc = quint32(crc32(0, reinterpret_cast<Bytef const*>(body.constData()), uInt(body.size())));
        for (int k = 0; k < 4; ++k)
            out += char((crc >> (24 - 8 * k)) & 0xff);
        return out;
    };
    QByteArray header;
    for (quint32 v : {width, height})
        for (int k = 0; k < 4; ++k)
            header += char((v >> (24 - 8 * k)) & 0xff);
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // depth 8, RGB, no interlace
    std::string raw;
    for (int y = 0; y < rows; ++y) {
        raw += '\0'; // no filter
        for (quint32 x = 0; x < width; ++x)
            raw += (x + quint32(y)) % 2 ? std::string("\xff\xff\xff", 3) : std::string("\x3c\x3c\x3c", 3);
    }
    // Flushed, never finished: the stream simply stops after these rows.
    z_stream z{};
    deflateInit(&z, 6);
    std::string packed(deflateBound(&z, uLong(raw.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FULL_FLUSH);
    packed.resize(packed.size() - z.avail_out);
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
           + chunk("IDAT", QByteArray(packed.data(), int(packed.size()))) + chunk("IEND", QByteArray());
}
