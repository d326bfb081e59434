#pragma once

#include "parameters/bounding_box.h"
#include "parameters/color_a.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

// Which tiles of a picture hold only transparent pixels. Blending a pixel of
// alpha 0 changes nothing in any mode, so a mixer may leave such tiles out.
//
// A tile is learned from the pixels the first time it is asked about and
// forgotten where a change is reported. Asking (and so learning) may run on
// many threads at once and beside a thread that reports changes: a change
// reported while a tile is being learned wins over what the learning found,
// so nothing learned outlives a reported change.
class TransparentTiles
{
public:
    static constexpr int kRows = 8;
    static constexpr int kColumns = 64;

    TransparentTiles() = default;
    TransparentTiles(TransparentTiles const&) = delete;
    TransparentTiles& operator=(TransparentTiles const&) = delete;

    // Tiles for a picture of width x height, every one unknown; none for a
    // picture without pixels. Throws std::bad_alloc, leaving none.
    void Reset(int width, int height);
    // No tiles: every question is then answered "not transparent".
    void Release();
    // Whether the tiles are those of a picture of width x height.
    bool Covers(int width, int height) const { return mpGenerations && mWidth == width && mHeight == height; }
    int TilesX() const { return mTilesX; }
    int TilesY() const { return mTilesY; }

    // The tiles that box (picture pixels, clipped) touches become unknown.
    void Forget(BoundingBox<int> const& box);
    // Every tile learned transparent becomes unknown, as pixels written
    // without a report ask for; those learned painted stay painted, since
    // mixing a tile whole gives the same bits whatever it holds.
    void ForgetAll();

    // Calls f(first, last) for every maximal run of tile columns from
    // column0 to column1 holding a pixel that is not transparent in tile
    // rows row0 to row1 (all inside the tiles). pixels: the picture the tiles
    // cover, rows of its width one after the other.
    template <class F>
    void ForEachPaintedRun(ColorA8 const* pixels, int column0, int column1, int row0, int row1, F&& f);

    // Exchanges the tiles with other's; neither may be in use meanwhile.
    void Swap(TransparentTiles& other);

private:
    // Bit k set where tile (column0 + k, ty) holds a pixel that is not
    // transparent, for at most 64 columns; unknown tiles are learned.
    std::uint64_t PaintedTiles(ColorA8 const* pixels, int column0, int column1, int ty);

    // Per tile: its generation, renewed by every reported change, and what
    // was learned of it, with the generations it was learned under
    // (ForgetAll's in the high half, the tile's in the low one but for the
    // two lowest bits, which say transparent or not).
    std::unique_ptr<std::atomic<std::uint32_t>[]> mpGenerations;
    std::unique_ptr<std::atomic<std::uint64_t>[]> mpLearned;
    std::atomic<std::uint32_t> mAllGeneration{0};
    int mWidth = 0;
    int mHeight = 0;
    int mTilesX = 0;
    int mTilesY = 0;
};

template <class F>
void TransparentTiles::ForEachPaintedRun(ColorA8 const* pixels, int column0, int column1, int row0, int row1, F&& f)
{
    int start = -1;
    for (int c0 = column0; c0 <= column1; c0 += 64) {
        int const c1 = std::min(column1, c0 + 63);
        std::uint64_t painted = 0;
        for (int ty = row0; ty <= row1; ++ty)
            painted |= PaintedTiles(pixels, c0, c1, ty);
        for (int tx = c0; tx <= c1; ++tx) {
            bool const on = (painted >> (tx - c0)) & 1u;
            if (on && start < 0) {
                start = tx;
            } else if (!on && start >= 0) {
                f(start, tx - 1);
                start = -1;
            }
        }
    }
    if (start >= 0)
        f(start, column1);
}
