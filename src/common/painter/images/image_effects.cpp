#include "common/painter/images/image_effects.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "common/painter/images/image.h"
#include "parameters/parallel_chunks.h"

namespace {

// Pieces of the passes, and the least a helper thread is woken for.
constexpr int kEffectChunkPixels = 16 * 1024;
constexpr int kEffectPixelsPerThread = 64 * 1024;
constexpr int kEffectChunkColumns = 64;

// The separable box blur. The pass across the rows keeps its window sums
// unscaled (at most 101 x 255, 16 bits), the pass down the columns sums
// those and scales once, so the blur rounds only once per channel.
class BoxBlur
{
public:
    void Run(ColorA8* pixels, int width, int height, int radius)
    {
        if (!pixels || width <= 0 || height <= 0 || radius <= 0)
            return;
        radius = std::min(radius, ImageEffects::MAX_BLUR_RADIUS);
        std::size_t const count = std::size_t(width) * std::size_t(height) * 4;
        if (mRows.size() < count)
            mRows.resize(count);
        if (mColumns.size() < std::size_t(width) * 4)
            mColumns.resize(std::size_t(width) * 4);
        auto* const bytes = reinterpret_cast<unsigned char*>(pixels);
        Across(bytes, width, height, radius);
        Down(bytes, width, height, radius);
    }

    void Release()
    {
        std::vector<std::uint16_t>().swap(mRows);
        std::vector<std::uint32_t>().swap(mColumns);
    }

    std::size_t Bytes() const
    {
        return mRows.capacity() * sizeof(std::uint16_t) + mColumns.capacity() * sizeof(std::uint32_t);
    }

private:
    void Across(unsigned char const* bytes, int width, int height, int radius)
    {
        std::uint16_t* const rows = mRows.data();
        int const last = width - 1;
        parallel_chunks(height, std::max(1, kEffectChunkPixels / width), std::max(1, kEffectPixelsPerThread / width),
                        [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                unsigned char const* const s = bytes + std::size_t(y) * std::size_t(width) * 4;
                std::uint16_t* const d = rows + std::size_t(y) * std::size_t(width) * 4;
                unsigned sum[4];
                for (int c = 0; c < 4; ++c) {
                    unsigned v = unsigned(s[c]) * unsigned(radius + 1);
                    for (int k = 1; k <= radius; ++k)
                        v += s[std::min(k, last) * 4 + c];
                    sum[c] = v;
                }
                for (int x = 0; x < width; ++x) {
                    int const in = std::min(x + radius + 1, last) * 4;
                    int const out = std::max(x - radius, 0) * 4;
                    for (int c = 0; c < 4; ++c) {
                        d[x * 4 + c] = std::uint16_t(sum[c]);
                        sum[c] += unsigned(s[in + c]) - unsigned(s[out + c]);
                    }
                }
            }
        });
    }

    void Down(unsigned char* bytes, int width, int height, int radius)
    {
        std::uint16_t const* const rows = mRows.data();
        std::uint32_t* const sums = mColumns.data();
        std::size_t const stride = std::size_t(width) * 4;
        int const last = height - 1;
        float const scale = 1.0f / float((2 * radius + 1) * (2 * radius + 1));
        // Pieces of whole columns, so every pixel is summed the same way
        // whatever the team.
        parallel_chunks(width, kEffectChunkColumns, std::max(kEffectChunkColumns, kEffectPixelsPerThread / height),
                        [&](int from, int to) {
            std::size_t const c0 = std::size_t(from) * 4;
            std::size_t const c1 = std::size_t(to) * 4;
            for (std::size_t i = c0; i < c1; ++i) {
                std::uint32_t v = std::uint32_t(rows[i]) * std::uint32_t(radius + 1);
                for (int k = 1; k <= radius; ++k)
                    v += rows[std::size_t(std::min(k, last)) * stride + i];
                sums[i] = v;
            }
            for (int y = 0; y < height; ++y) {
                unsigned char* const d = bytes + std::size_t(y) * stride;
                std::uint16_t const* const in = rows + std::size_t(std::min(y + radius + 1, last)) * stride;
                std::uint16_t const* const out = rows + std::size_t(std::max(y - radius, 0)) * stride;
                for (std::size_t i = c0; i < c1; ++i) {
                    d[i] = (unsigned char)(float(sums[i]) * scale + 0.5f);
                    sums[i] += std::uint32_t(in[i]) - std::uint32_t(out[i]);
                }
            }
        });
    }

    std::vector<std::uint16_t> mRows;
    std::vector<std::uint32_t> mColumns;
};

struct BlurState
{
    std::mutex mMutex;
    BoxBlur mBlur;
};

struct GlowState
{
    std::mutex mMutex;
    BoxBlur mBlur;
    std::vector<ColorA8> mCopy;
};

BlurState& blur_state()
{
    static BlurState state;
    return state;
}

GlowState& glow_state()
{
    static GlowState state;
    return state;
}

} // namespace

void ImageEffects::FastBlur(Image* image, int radius)
{
    BlurState& state = blur_state();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!image) {
        state.mBlur.Release();
        return;
    }
    state.mBlur.Run(image->mpPixels, image->mWidth, image->mHeight, radius);
}

void ImageEffects::Glow(Image* image, float strength, int radius)
{
    GlowState& state = glow_state();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (!image) {
        state.mBlur.Release();
        std::vector<ColorA8>().swap(state.mCopy);
        return;
    }
    // Also false for NaN: a glow only ever adds light.
    if (!(strength > 0) || !image->mpPixels || image->mWidth <= 0 || image->mHeight <= 0)
        return;
    std::size_t const count = std::size_t(image->mWidth) * std::size_t(image->mHeight);
    if (state.mCopy.size() < count)
        state.mCopy.resize(count);
    std::copy(image->mpPixels, image->mpPixels + count, state.mCopy.begin());
    state.mBlur.Run(state.mCopy.data(), image->mWidth, image->mHeight, radius);
    state.mBlur.Run(state.mCopy.data(), image->mWidth, image->mHeight, radius);

    auto* const d = reinterpret_cast<unsigned char*>(image->mpPixels);
    auto const* const g = reinterpret_cast<unsigned char const*>(state.mCopy.data());
    // Both terms keep colour <= alpha, and so does their sum: the picture
    // stays premultiplied.
    parallel_chunks(int(count), kEffectChunkPixels, kEffectPixelsPerThread, [&](int first, int last) {
        for (std::ptrdiff_t i = std::ptrdiff_t(first) * 4; i < std::ptrdiff_t(last) * 4; ++i) {
            float const v = float(d[i]) + strength * float(g[i]) + 0.5f;
            d[i] = (unsigned char)std::min(v, 255.0f);
        }
    });
}

std::size_t ImageEffects::HeldBytes()
{
    std::size_t bytes = 0;
    {
        BlurState& state = blur_state();
        std::lock_guard<std::mutex> lock(state.mMutex);
        bytes += state.mBlur.Bytes();
    }
    GlowState& state = glow_state();
    std::lock_guard<std::mutex> lock(state.mMutex);
    return bytes + state.mBlur.Bytes() + state.mCopy.capacity() * sizeof(ColorA8);
}
