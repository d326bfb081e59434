#include "common/painter/layers/transform_resample.h"
#include "common/painter/images/sample_store.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace {

template <class T>
T const* row_at(T const* base, int stride, int y)
{
    return reinterpret_cast<T const*>(reinterpret_cast<unsigned char const*>(base) + std::ptrdiff_t(stride) * y);
}

template <class T>
T* row_at(T* base, int stride, int y)
{
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(base) + std::ptrdiff_t(stride) * y);
}

// Elements are `Channels` interleaved values of T, all taking the same weights.
template <class T, int Channels>
void transform_resample(T* destination, int destination_width, int destination_height, int destination_stride,
                        T const* source, int source_width, int source_height, int source_stride,
                        QTransform const& matrix)
{
    // Only the affine part counts.
    QTransform const affine(matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(), matrix.dy());
    QTransform const inverse = affine.inverted(); // the identity when singular
    float const i11 = float(inverse.m11());
    float const i12 = float(inverse.m12());
    float const i21 = float(inverse.m21());
    float const i22 = float(inverse.m22());
    float const w = float(source_width);
    float const h = float(source_height);

    // Positions are stepped, not recomputed, so a pixel costs two additions.
    float row_x = float(inverse.dx());
    float row_y = float(inverse.dy());
    for (int y = 0; y < destination_height; ++y, row_x += i21, row_y += i22) {
        T* out = row_at(destination, destination_stride, y);
        float sx = row_x;
        float sy = row_y;
        for (int x = 0; x < destination_width; ++x, sx += i11, sy += i12, out += Channels) {
            // Written so that a NaN position is outside too.
            if (!(sx >= 0.0f && sy >= 0.0f && sx < w && sy < h)) {
                for (int c = 0; c < Channels; ++c)
                    out[c] = T(0);
                continue;
            }
            int const ix = std::min(int(sx), source_width - 1);
            int const iy = std::min(int(sy), source_height - 1);
            float const fx = sx - float(ix);
            float const fy = sy - float(iy);
            bool const has_right = ix < source_width - 1;
            bool const has_below = iy < source_height - 1;
            // Only the neighbours a case weighs are read: past the last column
            // or row there is nothing to read, and the neighbour counts as 0.
            T const* const p00 = row_at(source, source_stride, iy) + std::ptrdiff_t(ix) * Channels;
            if (has_right && has_below) {
                T const* const p10 = p00 + Channels;
                T const* const p01 = row_at(source, source_stride, iy + 1) + std::ptrdiff_t(ix) * Channels;
                T const* const p11 = p01 + Channels;
                for (int c = 0; c < Channels; ++c)
                    out[c] = store_sample<T>((1.0f - fy) * ((1.0f - fx) * float(p00[c]) + fx * float(p10[c])) +
                                      fy * ((1.0f - fx) * float(p01[c]) + fx * float(p11[c])));
            } else if (has_below) {
                T const* const p01 = row_at(source, source_stride, iy + 1) + std::ptrdiff_t(ix) * Channels;
                for (int c = 0; c < Channels; ++c)
                    out[c] = store_sample<T>((1.0f - fx) * ((1.0f - fy) * float(p00[c]) + fy * float(p01[c])));
            } else if (has_right) {
                T const* const p10 = p00 + Channels;
                for (int c = 0; c < Channels; ++c)
                    out[c] = store_sample<T>((1.0f - fy) * ((1.0f - fx) * float(p00[c]) + fx * float(p10[c])));
            } else {
                for (int c = 0; c < Channels; ++c)
                    out[c] = store_sample<T>((1.0f - fx) * (1.0f - fy) * float(p00[c]));
            }
        }
    }
}

template <class T>
std::unique_ptr<T[]> transform_resample_alloc(T const* source, int width, int height, int stride,
                                              QTransform const& matrix)
{
    if (width < 0 || height < 0 || stride < 0 || width > stride / 4)
        throw std::bad_array_new_length();
    std::unique_ptr<T[]> plane(new T[std::size_t(height) * std::size_t(stride / 4)]);
    transform_resample<T, 1>(plane.get(), width, height, stride, source, width, height, stride, matrix);
    return plane;
}

} // namespace

void transform_resample_float(float* destination, int destination_width, int destination_height,
                              int destination_stride, float const* source, int source_width, int source_height,
                              int source_stride, QTransform const& matrix)
{
    transform_resample<float, 1>(destination, destination_width, destination_height, destination_stride, source,
                                 source_width, source_height, source_stride, matrix);
}

void transform_resample_int(std::int32_t* destination, int destination_width, int destination_height,
                            int destination_stride, std::int32_t const* source, int source_width, int source_height,
                            int source_stride, QTransform const& matrix)
{
    transform_resample<std::int32_t, 1>(destination, destination_width, destination_height, destination_stride,
                                        source, source_width, source_height, source_stride, matrix);
}

void transform_resample_rgba(ColorA8* destination, int destination_width, int destination_height,
                             int destination_stride, ColorA8 const* source, int source_width, int source_height,
                             int source_stride, QTransform const& matrix)
{
    transform_resample<unsigned char, 4>(reinterpret_cast<unsigned char*>(destination), destination_width,
                                         destination_height, destination_stride,
                                         reinterpret_cast<unsigned char const*>(source), source_width, source_height,
                                         source_stride, matrix);
}

std::unique_ptr<float[]> transform_resample_float_alloc(float const* source, int width, int height, int stride,
                                                        QTransform const& matrix)
{
    return transform_resample_alloc(source, width, height, stride, matrix);
}

std::unique_ptr<std::int32_t[]> transform_resample_int_alloc(std::int32_t const* source, int width, int height,
                                                             int stride, QTransform const& matrix)
{
    return transform_resample_alloc(source, width, height, stride, matrix);
}
