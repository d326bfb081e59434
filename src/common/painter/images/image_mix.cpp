#include "common/painter/images/image_mix.h"

#include "common/painter/images/color_blending.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/images/mix_rows.h"
#include "common/painter/images/row_partition.h"
#include "parameters/parallel_chunks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// A piece of a mixing pass, and the least a helper thread is woken for:
// about 64 KB and 256 KB of each picture.
constexpr int kChunkPixels = 16 * 1024;
constexpr int kPixelsPerThread = 64 * 1024;

// The opacity as the row loops take it: scaling only below 1 (NaN and
// values of 1 or more leave the source as it is), never below 0.
std::pair<bool, float> effective_opacity(float opacity)
{
    if (opacity < 1.0f)
        return {true, std::max(opacity, 0.0f)};
    return {false, 1.0f};
}

} // namespace

template <ColorMixMode::Enum M>
void Mix_Impl_BBox<M>::f(Image* dst, Image const* src, BoundingBox<int> box)
{
    int const gd = static_cast<int>(dst->mScale);
    int const gs = static_cast<int>(src->mScale);
    bool const direct = gd == gs;
    int const g = gd;
    std::pair<bool, float> const weight = effective_opacity(src->mOpacity);
    bool const scaled = weight.first;
    float const opacity = weight.second;

    // Clip to the destination, then to what the loop reads of the source.
    box = box.Intersected(BoundingBox<int>(0, 0, dst->mWidth - 1, dst->mHeight - 1));
    if (box.IsEmpty())
        return;
    if (direct) {
        // Source rows are addressed with the destination's width.
        if (src->mCount <= box.x1)
            return;
        box.y1 = std::min(box.y1, (src->mCount - 1 - box.x1) / dst->mWidth);
    } else {
        if (g < 1 || src->mWidth < 1 || src->mHeight < 1)
            return;
        box.x1 = std::min(box.x1, (src->mWidth - 1) / g);
        box.y1 = std::min(box.y1, (src->mHeight - 1) / g);
    }
    if (box.IsEmpty())
        return;

    mix_rows::Table const& table = mix_rows::table();
    mix_rows::DirectRow const directRow = table.direct[M][scaled ? 1 : 0];
    mix_rows::SampledRow const sampledRow = table.sampled[M][scaled ? 1 : 0];
    int const rows = box.y1 - box.y0 + 1;
    int const width = box.x1 - box.x0 + 1;
    std::ptrdiff_t const wd = dst->mWidth;
    std::ptrdiff_t const ws = src->mWidth;
    ColorA8* const dstPixels = dst->mpPixels;
    ColorA8 const* const srcPixels = src->mpPixels;
    int const x0 = box.x0;
    int const y0 = box.y0;
    // Whole rows of the direct loop follow one another in both buffers: a
    // block of them is one span.
    bool const spans = direct && width == wd;

    auto mixRows = [&](RowBlock block) {
        if (block.count <= 0)
            return;
        if (spans) {
            std::ptrdiff_t const i = (y0 + block.start) * wd;
            directRow(dstPixels + i, srcPixels + i, block.count * width, opacity);
            return;
        }
        for (int r = block.start; r < block.start + block.count; ++r) {
            std::ptrdiff_t const y = y0 + r;
            ColorA8* const d = dstPixels + y * wd + x0;
            if (direct)
                directRow(d, srcPixels + y * wd + x0, width, opacity);
            else
                sampledRow(d, srcPixels + (g * y) * ws + std::ptrdiff_t(g) * x0, g, width, opacity);
        }
    };

    // Sampling an image into itself reads rows that other pieces write.
    if (!direct && src == dst) {
        mixRows(RowBlock{0, rows});
        return;
    }
    int const chunkRows = std::max(1, kChunkPixels / width);
    int const rowsPerThread = std::max(1, kPixelsPerThread / width);
    parallel_chunks(rows, chunkRows, rowsPerThread, [&](int begin, int end) { mixRows(RowBlock{begin, end - begin}); });
}

template <ColorMixMode::Enum M>
void Mix_Impl_Iterator<M>::f(Image* dst, Image const* src, ImageOneFrame_PixelsIndicesIterator const* pixels)
{
    using L = pixel_math::ScalarLanes;
    std::pair<bool, float> const weight = effective_opacity(src->mOpacity);
    bool const scaled = weight.first;
    float const opacity = weight.second;
    int const count = std::min(dst->mCount, src->mCount);
    pixels->ForEach([&](int i) {
        if (i >= count)
            return;
        std::uint32_t s, d;
        std::memcpy(&s, static_cast<void const*>(src->mpPixels + i), 4);
        if ((s >> 24) == 0)
            return;
        std::memcpy(&d, static_cast<void const*>(dst->mpPixels + i), 4);
        d = scaled ? ColorBlending::mix_word<M, true, L>(d, s, opacity) : ColorBlending::mix_word<M, false, L>(d, s, 1.0f);
        std::memcpy(static_cast<void*>(dst->mpPixels + i), &d, 4);
    });
}

#define VELLORA_MIX_INSTANCES(MODE)                        \
    template struct Mix_Impl_BBox<ColorMixMode::MODE>;     \
    template struct Mix_Impl_Iterator<ColorMixMode::MODE>;

VELLORA_MIX_INSTANCES(NORMAL)
VELLORA_MIX_INSTANCES(ADDITIVE)
VELLORA_MIX_INSTANCES(SUBTRACTIVE)
VELLORA_MIX_INSTANCES(LINEAR_BURN)
VELLORA_MIX_INSTANCES(DARKEN)
VELLORA_MIX_INSTANCES(LIGHTEN)
VELLORA_MIX_INSTANCES(MULTIPLY)
VELLORA_MIX_INSTANCES(SCREEN)
VELLORA_MIX_INSTANCES(COLOR_DODGE)
VELLORA_MIX_INSTANCES(COLOR_BURN)
VELLORA_MIX_INSTANCES(OVERLAY)
VELLORA_MIX_INSTANCES(HARD_LIGHT)
VELLORA_MIX_INSTANCES(SOFT_LIGHT)
VELLORA_MIX_INSTANCES(VIVID_LIGHT)
VELLORA_MIX_INSTANCES(LINEAR_LIGHT)
VELLORA_MIX_INSTANCES(PIN_LIGHT)
VELLORA_MIX_INSTANCES(HARD_MIX)
VELLORA_MIX_INSTANCES(DIFFERENCE)
VELLORA_MIX_INSTANCES(EXCLUSION)
VELLORA_MIX_INSTANCES(HUE)
VELLORA_MIX_INSTANCES(SATURATION)
VELLORA_MIX_INSTANCES(COLOR)
VELLORA_MIX_INSTANCES(LUMINOSITY)

#undef VELLORA_MIX_INSTANCES
