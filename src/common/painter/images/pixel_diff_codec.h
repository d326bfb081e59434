#pragma once

#include <cstdint>
#include <vector>

#include "parameters/bounding_box.h"

// The difference between two states of a box of pixels, kept for bitmap undo
// instead of a second copy of the box.
//
// Pixels are four bytes (blue, green, red, alpha) in rows of `row_length`
// pixels; a box is visited row by row, left to right, and pixel k is the k-th
// visited. Per byte the difference is a magnitude |before - after| and a sign
// bit (set when before >= after).
//
// Sign plane: ceil(N / 2) bytes of bits and 8 zero bytes. Pixel k owns the
// high nibble of byte k / 2 when k is even and the low nibble when odd, byte 0
// of the pixel in the nibble's highest bit.
//
// Magnitude plane: 4 x N bytes, the magnitudes of pixel k at 4k.
//
// Run stream: the four-byte reference value, then segments of
//   kind (1 byte: 0 = run of the reference value, any other = literal values),
//   count (4 bytes, big-endian, at least 1),
//   and for literals the count values of four bytes each.
// Segments are as long as possible, so runs and literals alternate, and the
// last one ends with the last value.
//
// All byte vectors are the caller's; an encoder replaces their whole content
// and trims their storage. When memory runs out an encoder throws
// std::bad_alloc and leaves its vectors valid, so the caller can free memory
// and encode again.

using ByteVector = std::vector<unsigned char>;

// Writes the sign plane of the box.
void encode_pixels_diff_signs(unsigned char const* before, unsigned char const* after, int row_length,
                              BoundingBox<int> const& box, ByteVector& signs);

// Writes the magnitude plane and the sign plane of the box.
void encode_pixels_diff(unsigned char const* before, unsigned char const* after, int row_length,
                        BoundingBox<int> const& box, ByteVector& magnitudes, ByteVector& signs);

// Writes the run stream of the box's magnitudes against `reference`;
// `value_bytes` is 4 x N and bounds the values covered.
void encode_pixels_runs(unsigned char const* reference, int value_bytes, ByteVector& stream,
                        unsigned char const* before, unsigned char const* after, int row_length,
                        BoundingBox<int> const* box);

// Takes the values of a run stream one at a time. It trusts the stream: it is
// called exactly once per value the stream holds.
struct PixelRunReader
{
    unsigned char mValue[4] = {0, 0, 0, 0};
    int mPosition = 4;
    int mIndex = 0;
    int mCount = 0;
    int mKind = -1;

    PixelRunReader() = default;

    void Next(unsigned char const* stream)
    {
        mValue[0] = stream[0];
        mValue[1] = stream[1];
        mValue[2] = stream[2];
        mValue[3] = stream[3];
        if (mKind == -1)
            mKind = stream[mPosition++];
        if (mIndex == 0) {
            unsigned char const* c = stream + mPosition;
            mCount = int((std::uint32_t(c[0]) << 24) | (std::uint32_t(c[1]) << 16) | (std::uint32_t(c[2]) << 8) |
                         std::uint32_t(c[3]));
            mPosition += 4;
        }
        if (mKind != 0) {
            unsigned char const* v = stream + mPosition;
            mValue[0] = v[0];
            mValue[1] = v[1];
            mValue[2] = v[2];
            mValue[3] = v[3];
            mPosition += 4;
        }
        // A count of 0 is never written; should one appear it covers one value.
        if (++mIndex >= mCount) {
            mKind = -1;
            mIndex = 0;
            mCount = 0;
        }
    }
    void Next(ByteVector const& stream) { Next(stream.data()); }
};

enum class PixelsDiffDirection
{
    TowardsBefore, // undo: turns the after-pixels into the before-pixels
    TowardsAfter,  // redo: turns the before-pixels into the after-pixels
};

// Changes the pixels of the box in place by a stored difference. `values` is a
// run stream when `values_are_runs`, else a magnitude plane; both planes must
// come from the same box.
void apply_pixels_diff(unsigned char* pixels, int row_length, BoundingBox<int> const& box, ByteVector const& signs,
                       ByteVector const& values, bool values_are_runs, PixelsDiffDirection direction);

// The rest of the family, on the same formats.

// Like encode_pixels_diff, but the sign plane has exactly ceil(N / 2) bytes,
// without the 8 zero bytes.
void encode_pixels_diff_exact(unsigned char const* before, unsigned char const* after, int row_length,
                              BoundingBox<int> const& box, ByteVector& magnitudes, ByteVector& signs);

// Run stream of a flat sequence of four-byte values [begin, end) against
// `reference`. Trailing bytes that make no whole value are ignored.
void encode_runs(unsigned char const* begin, unsigned char const* end, unsigned char const* reference,
                 ByteVector& stream);

// The same over a byte vector, walked by index.
void encode_runs_indexed(ByteVector const& values, unsigned char const* reference, ByteVector& stream);

// Turns the run stream [begin, end) back into its flat sequence of values and
// gives its reference value. It reads nothing outside the range: a stream cut
// short yields the whole values it still holds. max_values is the count of
// four-byte values the caller expects (the pixels of its box): a stream whose
// counts add up to more is refused before anything is allocated for it,
// leaving values empty and returning false.
[[nodiscard]] bool decode_runs(unsigned char const* begin, unsigned char const* end, ByteVector& values,
                               unsigned char* reference, std::size_t max_values);

// The same over a byte vector, walked by index.
[[nodiscard]] bool decode_runs_indexed(ByteVector const& stream, ByteVector& values, unsigned char* reference,
                                       std::size_t max_values);
