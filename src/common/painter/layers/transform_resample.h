#pragma once

#include <QTransform>

#include <cstdint>
#include <memory>

// Moves a plane or an image through an affine matrix that maps source
// positions to destination positions. Every destination pixel is mapped back
// through the inverse (a singular matrix inverts to the identity) and takes a
// bilinear sample there; outside the source, and towards neighbours beyond its
// last row or column, the source counts as 0. Pixel (i, j) stands at (i, j),
// so the identity copies.
//
// Buffers are rows `stride` bytes apart; for the float and integer planes the
// stride is a multiple of 4. Source and destination must not overlap. Integer
// and byte results are truncated toward zero.

void transform_resample_float(float* destination, int destination_width, int destination_height,
                              int destination_stride, float const* source, int source_width, int source_height,
                              int source_stride, QTransform const& matrix);

void transform_resample_int(std::int32_t* destination, int destination_width, int destination_height,
                            int destination_stride, std::int32_t const* source, int source_width, int source_height,
                            int source_stride, QTransform const& matrix);

// Four bytes a pixel, the layout of an image, each byte on its own.
void transform_resample_rgba(unsigned char* destination, int destination_width, int destination_height,
                             int destination_stride, unsigned char const* source, int source_width, int source_height,
                             int source_stride, QTransform const& matrix);

// A new plane of height x (stride / 4) elements, of the source's size,
// resampled from it. Throws std::bad_array_new_length for an impossible size
// and std::bad_alloc when memory runs out.
std::unique_ptr<float[]> transform_resample_float_alloc(float const* source, int width, int height, int stride,
                                                        QTransform const& matrix);
std::unique_ptr<std::int32_t[]> transform_resample_int_alloc(std::int32_t const* source, int width, int height,
                                                             int stride, QTransform const& matrix);
