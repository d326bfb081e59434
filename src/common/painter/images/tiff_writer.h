#pragma once

#include <QString>

#include <cstdint>

// Writes a picture of width x height pixels, four 16-bit samples a pixel
// (red, green, blue, unassociated alpha; row after row, no gap), as an
// uncompressed little-endian file in one strip. Goes through a temporary
// file: false for a relative or empty path, a picture of no size or one too
// large for 32-bit offsets, or any failed write, and the previous file at
// the path is then kept.
bool write_tiff_rgba16(QString const& path, int width, int height, std::uint16_t const* samples);
