#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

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
