#include "common/painter/images/transparent_tiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Whether every pixel of n in a row has alpha 0, read two at a time.
bool row_is_transparent(ColorA8 const* row, int n)
{
    std::uint64_t any = 0;
    int i = 0;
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
    // The alpha bytes of both words.
    return (any & 0xFF000000FF000000ull) == 0;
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

std::uint64_t TransparentTiles::PaintedTiles(ColorA8 const* pixels, int column0, int column1, int ty)
{
    int const y0 = ty * kRows;
    int const y1 = std::min(y0 + kRows, mHeight);
    std::size_t const rowStart = std::size_t(ty) * std::size_t(mTilesX) + std::size_t(column0);
    // Read before the pixels: a change reported after this renews a
    // generation, so what is learned under these keys will not match it.
    std::uint64_t const all = mAllGeneration.load(std::memory_order_acquire);
    std::uint64_t keys[64];
    std::uint64_t unknown = 0;
    std::uint64_t painted = 0;
    for (int bit = 0; bit <= column1 - column0; ++bit) {
        std::size_t const i = rowStart + std::size_t(bit);
        std::uint32_t const generation = mpGenerations[i].load(std::memory_order_acquire);
        std::uint64_t const key = (all << 32) | std::uint32_t(generation << 2);
        std::uint64_t const learned = mpLearned[i].load(std::memory_order_relaxed);
        std::uint64_t const state = learned & kStateBits;
        // Painted stands until a reported change: after a ForgetAll the tile
        // may hold anything, and mixing it whole gives the same bits anyway.
        bool const sameTile = std::uint32_t(learned & ~kStateBits) == std::uint32_t(key);
        if (state == kPainted && sameTile) {
            painted |= std::uint64_t(1) << bit;
        } else if (state == kTransparent && (learned & ~kStateBits) == key) {
            // Known transparent.
        } else {
            keys[bit] = key;
            unknown |= std::uint64_t(1) << bit;
        }
    }
    if (unknown == 0)
        return painted;

    // A tile whose first pixel is painted is painted: one read each, none
    // waiting for another, tells most painted tiles apart.
    std::uint64_t learnedPainted = 0;
    ColorA8 const* const top = pixels + std::ptrdiff_t(y0) * mWidth;
    for (std::uint64_t open = unknown; open != 0; open &= open - 1) {
        int const bit = __builtin_ctzll(open);
        learnedPainted |= std::uint64_t(top[(column0 + bit) * kColumns].a != 0) << bit;
    }
    // The others pixel row by pixel row, their pieces left to right, as they
    // lie in memory.
    std::uint64_t transparent = unknown & ~learnedPainted;
    for (int y = y0; y < y1 && transparent != 0; ++y) {
        ColorA8 const* const row = pixels + std::ptrdiff_t(y) * mWidth;
        for (std::uint64_t open = transparent; open != 0; open &= open - 1) {
            int const bit = __builtin_ctzll(open);
            int const x0 = (column0 + bit) * kColumns;
            if (!row_is_transparent(row + x0, std::min(kColumns, mWidth - x0)))
                transparent &= ~(std::uint64_t(1) << bit);
        }
    }
    for (std::uint64_t open = unknown; open != 0; open &= open - 1) {
        int const bit = __builtin_ctzll(open);
        bool const clear = (transparent >> bit) & 1u;
        mpLearned[rowStart + std::size_t(bit)].store(keys[bit] | (clear ? kTransparent : kPainted),
                                                     std::memory_order_relaxed);
    }
    return painted | (unknown & ~transparent);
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
