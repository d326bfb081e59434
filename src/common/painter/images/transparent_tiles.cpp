#include "common/painter/images/transparent_tiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Whether every pixel of n in a row has alpha 0, read two at a time; a
// painted row is mostly told by its first cache line.
bool row_is_transparent(ColorA8 const* row, int n)
{
    constexpr std::uint64_t kAlphas = 0xFF000000FF000000ull;
    int i = 0;
    while (i + 16 <= n) {
        std::uint64_t any = 0;
        for (int j = 0; j < 16; j += 2) {
            std::uint64_t pair;
            std::memcpy(&pair, static_cast<void const*>(row + i + j), sizeof pair);
            any |= pair;
        }
        if (any & kAlphas)
            return false;
        i += 16;
    }
    std::uint64_t any = 0;
    for (; i + 2 <= n; i += 2) {
        std::uint64_t pair;
        std::memcpy(&pair, static_cast<void const*>(row + i), sizeof pair);
        any |= pair;
    }
    if (i < n) {
        std::uint32_t one;
        std::memcpy(&one, static_cast<void const*>(row + i), sizeof one);
        any |= one;
    }
    return (any & kAlphas) == 0;
}

constexpr std::uint64_t kTransparent = 1;
constexpr std::uint64_t kPainted = 2;
constexpr std::uint64_t kStateBits = 3;

} // namespace

void TransparentTiles::Reset(int width, int height)
{
    Release();
    if (width <= 0 || height <= 0)
        return;
    int const tilesX = (width + kColumns - 1) / kColumns;
    int const tilesY = (height + kRows - 1) / kRows;
    std::size_t const n = std::size_t(tilesX) * std::size_t(tilesY);
    // Value-initialised: generation 0, nothing learned.
    auto generations = std::make_unique<std::atomic<std::uint32_t>[]>(n);
    auto learned = std::make_unique<std::atomic<std::uint64_t>[]>(n);
    mpGenerations = std::move(generations);
    mpLearned = std::move(learned);
    mWidth = width;
    mHeight = height;
    mTilesX = tilesX;
    mTilesY = tilesY;
}

void TransparentTiles::Release()
{
    mpGenerations.reset();
    mpLearned.reset();
    mWidth = mHeight = mTilesX = mTilesY = 0;
}

void TransparentTiles::Forget(BoundingBox<int> const& box)
{
    if (!mpGenerations || box.IsEmpty())
        return;
    int const x0 = std::max(box.x0, 0);
    int const y0 = std::max(box.y0, 0);
    int const x1 = std::min(box.x1, mWidth - 1);
    int const y1 = std::min(box.y1, mHeight - 1);
    if (x0 > x1 || y0 > y1)
        return;
    for (int ty = y0 / kRows; ty <= y1 / kRows; ++ty) {
        std::atomic<std::uint32_t>* const row = mpGenerations.get() + std::ptrdiff_t(ty) * mTilesX;
        for (int tx = x0 / kColumns; tx <= x1 / kColumns; ++tx)
            row[tx].fetch_add(1, std::memory_order_release);
    }
}

void TransparentTiles::ForgetAll()
{
    mAllGeneration.fetch_add(1, std::memory_order_release);
}

bool TransparentTiles::IsTransparent(ColorA8 const* pixels, int tx, int ty)
{
    std::size_t const i = std::size_t(ty) * std::size_t(mTilesX) + std::size_t(tx);
    // Read before the pixels: a change reported after this read renews a
    // generation, so what is learned below will not match it.
    std::uint64_t const all = mAllGeneration.load(std::memory_order_acquire);
    std::uint32_t const generation = mpGenerations[i].load(std::memory_order_acquire);
    std::uint64_t const key = (all << 32) | std::uint32_t(generation << 2);
    std::uint64_t const learned = mpLearned[i].load(std::memory_order_relaxed);
    if ((learned & ~kStateBits) == key && (learned & kStateBits) != 0)
        return (learned & kStateBits) == kTransparent;
    bool const transparent = Learn(pixels, tx, ty);
    mpLearned[i].store(key | (transparent ? kTransparent : kPainted), std::memory_order_relaxed);
    return transparent;
}

bool TransparentTiles::Learn(ColorA8 const* pixels, int tx, int ty)
{
    int const x0 = tx * kColumns;
    int const n = std::min(kColumns, mWidth - x0);
    int const y0 = ty * kRows;
    int const y1 = std::min(y0 + kRows, mHeight);
    for (int y = y0; y < y1; ++y) {
        if (!row_is_transparent(pixels + std::ptrdiff_t(y) * mWidth + x0, n))
            return false;
    }
    return true;
}

void TransparentTiles::Swap(TransparentTiles& other)
{
    std::swap(mpGenerations, other.mpGenerations);
    std::swap(mpLearned, other.mpLearned);
    std::uint32_t const all = mAllGeneration.load();
    mAllGeneration.store(other.mAllGeneration.load());
    other.mAllGeneration.store(all);
    std::swap(mWidth, other.mWidth);
    std::swap(mHeight, other.mHeight);
    std::swap(mTilesX, other.mTilesX);
    std::swap(mTilesY, other.mTilesY);
}
