// The run streams of the pixel differences (undo steps, stored artwork
// history). The first two bytes give a box; the rest is the stream, decoded
// against the box's pixel count and applied to a picture of that box.
#include "common/painter/images/pixel_diff_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 2)
        return 0;
    int const width = 1 + data[0] % 64;
    int const height = 1 + data[1] % 64;
    std::size_t const pixels = std::size_t(width) * height;
    ByteVector const stream(data + 2, data + size);

    ByteVector values;
    unsigned char reference[4];
    if (decode_runs(stream.data(), stream.data() + stream.size(), values, reference, pixels) &&
        values.size() > 4 * pixels)
        __builtin_trap();
    ByteVector indexed;
    if (decode_runs_indexed(stream, indexed, reference, pixels) && indexed.size() > 4 * pixels)
        __builtin_trap();

    ByteVector picture(4 * pixels, 0x80);
    ByteVector const signs(pixels / 2 + 8, 0x5A);
    BoundingBox<int> const box(0, 0, width - 1, height - 1);
    apply_pixels_diff(picture.data(), width, box, signs, stream, true, PixelsDiffDirection::TowardsBefore);
    apply_pixels_diff(picture.data(), width, box, signs, stream, true, PixelsDiffDirection::TowardsAfter);
    return 0;
}
