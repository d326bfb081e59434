#pragma once

#include <cstdint>
#include <optional>

namespace ColorBlending {

// A source byte weakened by a fixed opacity as one integer multiply-add,
// (byte * mul + add) >> 16 with both numbers in 0..65535, giving the same value as the single-precision
// nearest(byte * opacity) of the blend formulas for every byte 0..255. The
// row loops use it for a layer's opacity: four conversions to and from
// float per pixel cost as much as the blend itself.
struct ByteScale
{
    std::int32_t mul;
    std::int32_t add;
    // Where not -1, (byte * round + 2^14) >> 15 gives the same bytes, with
    // round below 2^15: one rounding multiply in the vector loops that have
    // it, for about nine opacities in ten.
    std::int32_t round = -1;
};

// The multiply-add for an opacity in [0, 1), tried against all 256 bytes;
// none when no multiplier next to opacity * 65536 matches them all.
std::optional<ByteScale> find_byte_scale(float opacity);

// The same, remembered for the last opacity asked on this thread: a
// composite asks for one layer's opacity band after band.
ByteScale const* byte_scale_for(float opacity);

} // namespace ColorBlending
