#include "common/painter/images/byte_scale.h"

#include "common/painter/images/color_blending.h"

#include <algorithm>
#include <cstring>

namespace ColorBlending {

namespace {

// The multiplier m below 2^15 with (v m + 2^14) >> 15 == want[v] for every
// byte v, or -1.
std::int32_t find_rounding_multiplier(float opacity, std::int64_t const* want)
{
    std::int64_t const base = std::int64_t(double(opacity) * 32768.0);
    for (std::int64_t m = std::max<std::int64_t>(0, base - 8); m <= std::min<std::int64_t>(base + 8, 32767); ++m) {
        int v = 0;
        while (v < 256 && ((v * m + 16384) >> 15) == want[v])
            ++v;
        if (v == 256)
            return std::int32_t(m);
    }
    return -1;
}

} // namespace

std::optional<ByteScale> find_byte_scale(float opacity)
{
    if (!(opacity >= 0.0f && opacity < 1.0f))
        return std::nullopt;
    std::int64_t want[256];
    for (int v = 0; v < 256; ++v)
        want[v] = scale_byte<pixel_math::ScalarLanes>(v, opacity);
    // (v mul + add) >> 16 == want[v] bounds add from both sides for each v.
    std::int64_t const base = std::int64_t(double(opacity) * 65536.0);
    // Both numbers fit 16 bits, so that the vector loops can work on two
    // channels in each 32-bit word.
    for (std::int64_t mul = std::max<std::int64_t>(0, base - 8); mul <= std::min<std::int64_t>(base + 8, 65535); ++mul) {
        std::int64_t lo = 0;
        std::int64_t hi = 65535;
        for (int v = 0; v < 256; ++v) {
            lo = std::max(lo, (want[v] << 16) - v * mul);
            hi = std::min(hi, ((want[v] + 1) << 16) - 1 - v * mul);
        }
        if (lo <= hi) {
            ByteScale q{std::int32_t(mul), std::int32_t(std::clamp<std::int64_t>(32768, lo, hi))};
            q.round = find_rounding_multiplier(opacity, want);
            return q;
        }
    }
    return std::nullopt;
}

ByteScale const* byte_scale_for(float opacity)
{
    struct Last
    {
        std::uint32_t bits = 0;
        bool known = false;
        std::optional<ByteScale> scale;
    };
    thread_local Last last;
    std::uint32_t bits;
    std::memcpy(&bits, &opacity, sizeof bits);
    if (!last.known || last.bits != bits) {
        last.scale = find_byte_scale(opacity);
        last.bits = bits;
        last.known = true;
    }
    return last.scale ? &*last.scale : nullptr;
}

} // namespace ColorBlending
