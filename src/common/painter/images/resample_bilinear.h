#pragma once

#include <cstdint>

#include "parameters/coord2d.h"

// Scales a plane (rows without gaps) to `scaled_size` by bilinear
// interpolation and writes it, optionally mirrored, with its top-left element
// at `offset` of a destination plane of `destination_size`, clipped to it.
// Destination elements outside the written rectangle keep their values.
//
// A destination size of (0, 0) means the scaled size. Scaled element (j, i)
// samples the source at (j x source width / scaled width, i x ...), aligned at
// the top-left corner, so element (0, 0) copies source element (0, 0). A
// mirrored picture is mirrored as a whole and then clipped, so the part that
// shows is the same whether or not the rest is cut off.
//
// The source size must be at least 1 x 1 and both planes must hold their
// sizes. Integer and byte results are truncated toward zero.

void resample_bilinear_float(float const* source, float* destination, Coord2d<int> source_size,
                             Coord2d<int> scaled_size, Coord2d<int> offset, Coord2d<int> destination_size,
                             bool flip_horizontally, bool flip_vertically);

void resample_bilinear_int(std::int32_t const* source, std::int32_t* destination, Coord2d<int> source_size,
                           Coord2d<int> scaled_size, Coord2d<int> offset, Coord2d<int> destination_size,
                           bool flip_horizontally, bool flip_vertically);

void resample_bilinear_uchar(unsigned char const* source, unsigned char* destination, Coord2d<int> source_size,
                             Coord2d<int> scaled_size, Coord2d<int> offset, Coord2d<int> destination_size,
                             bool flip_horizontally, bool flip_vertically);

// Four bytes a pixel, the layout of an image, each byte interpolated on its own.
void resample_bilinear_rgba(unsigned char const* source, unsigned char* destination, Coord2d<int> source_size,
                            Coord2d<int> scaled_size, Coord2d<int> offset, Coord2d<int> destination_size,
                            bool flip_horizontally, bool flip_vertically);
