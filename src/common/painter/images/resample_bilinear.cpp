#include "common/painter/images/resample_bilinear.h"
#include "common/painter/images/sample_store.h"

#include <algorithm>
#include <cstddef>

namespace {

// Elements are `Channels` interleaved values of T, all taking the same weights.
template <class T, int Channels>
void resample(T const* source, T* destination, Coord2d<int> source_size, Coord2d<int> scaled_size,
              Coord2d<int> offset, Coord2d<int> destination_size, bool flip_h, bool flip_v)
{
    if (destination_size.x == 0 && destination_size.y == 0)
        destination_size = scaled_size;
    int const w = scaled_size.x;
    int const h = scaled_size.y;
    int const xs = std::max(0, -offset.x);
    int const xe = std::min(w, destination_size.x - offset.x);
    int const ys = std::max(0, -offset.y);
    int const ye = std::min(h, destination_size.y - offset.y);
    if (ys >= ye || xs >= xe)
        return;

    int const sw = source_size.x;
    int const sh = source_size.y;
    float const rx = float(sw) / float(w);
    float const ry = float(sh) / float(h);
    // A mirrored picture is mirrored whole: scaled column j shows column
    // w - 1 - j however much of the picture is clipped away.
    int const x_base = flip_h ? w - 1 : 0;
    int const x_step = flip_h ? -1 : 1;
    int const y_base = flip_v ? h - 1 : 0;
    int const y_step = flip_v ? -1 : 1;
    std::ptrdiff_t const source_row = std::ptrdiff_t(sw) * Channels;

    for (int i = ys; i < ye; ++i) {
        float const fy = float(y_base + y_step * i) * ry;
        // The quotient can round up to the last row's far edge; never past it.
        int const y0 = std::min(int(fy), sh - 1);
        float const wy = fy - float(y0);
        bool const has_below = y0 < sh - 1;
        T const* const top = source + std::ptrdiff_t(y0) * source_row;
        T const* const below = has_below ? top + source_row : top;
        T* out = destination +
                 ((std::ptrdiff_t(offset.y) + i) * destination_size.x + std::ptrdiff_t(offset.x) + xs) * Channels;

        for (int j = xs; j < xe; ++j, out += Channels) {
            float const fx = float(x_base + x_step * j) * rx;
            int const x0 = std::min(int(fx), sw - 1);
            float const wx = fx - float(x0);
            bool const has_right = x0 < sw - 1;
            T const* const p = top + std::ptrdiff_t(x0) * Channels;
            T const* const r = has_right ? p + Channels : p;
            T const* const b = has_below ? below + std::ptrdiff_t(x0) * Channels : p;
            // The lower right neighbour needs both; on the last column or the
            // last row alone it is the element itself, not its neighbour.
            T const* const d = has_right && has_below ? b + Channels : p;
            for (int c = 0; c < Channels; ++c) {
                float const value = (wx * float(r[c]) + (1.0f - wx) * float(p[c])) * (1.0f - wy) +
                                    (wx * float(d[c]) + (1.0f - wx) * float(b[c])) * wy;
                out[c] = store_sample<T>(value);
            }
        }
    }
}

} // namespace

void resample_bilinear_float(float const* source, float* destination, Coord2d<int> source_size,
                             Coord2d<int> scaled_size, Coord2d<int> offset, Coord2d<int> destination_size,
                             bool flip_horizontally, bool flip_vertically)
{
    resample<float, 1>(source, destination, source_size, scaled_size, offset, destination_size, flip_horizontally,
                       flip_vertically);
}

void resample_bilinear_int(std::int32_t const* source, std::int32_t* destination, Coord2d<int> source_size,
                           Coord2d<int> scaled_size, Coord2d<int> offset, Coord2d<int> destination_size,
                           bool flip_horizontally, bool flip_vertically)
{
    resample<std::int32_t, 1>(source, destination, source_size, scaled_size, offset, destination_size,
                              flip_horizontally, flip_vertically);
}

void resample_bilinear_uchar(unsigned char const* source, unsigned char* destination, Coord2d<int> source_size,
                             Coord2d<int> scaled_size, Coord2d<int> offset, Coord2d<int> destination_size,
                             bool flip_horizontally, bool flip_vertically)
{
    resample<unsigned char, 1>(source, destination, source_size, scaled_size, offset, destination_size,
                               flip_horizontally, flip_vertically);
}

void resample_bilinear_rgba(ColorA8 const* source, ColorA8* destination, Coord2d<int> source_size,
                            Coord2d<int> scaled_size, Coord2d<int> offset, Coord2d<int> destination_size,
                            bool flip_horizontally, bool flip_vertically)
{
    // A pixel is four bytes in a row, so the bytes of a plane of pixels are a
    // plane of four-channel elements.
    resample<unsigned char, 4>(reinterpret_cast<unsigned char const*>(source),
                               reinterpret_cast<unsigned char*>(destination), source_size, scaled_size, offset, destination_size,
                               flip_horizontally, flip_vertically);
}
