#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "common/painter/images/image_one_frame_tindra.h"
#include "parameters/color_a.h"

// How the Tindra renderer puts hits into its frame: the placement of a pixel
// (wrapped when the artwork tiles, else dropped outside the frame), the two
// ways of accumulating (density with atomics from many threads, colour sums
// from one) and the quadrilateral coverage rasteriser of the polygon fill.
// Everything here runs per sample or per pixel: templates, no virtual call.
namespace tindra {

// Beyond this many pixels from the origin a position is not drawn: it keeps
// the 14-bit fixed-point steps of the line fill inside an int, and takes the
// non-finite positions with it.
constexpr float COORD_LIMIT = 32768.0f;
// The total weight one quadrilateral of the polygon fill spreads over the
// pixels it covers, like one splat of the line fill.
constexpr int QUAD_WEIGHT = 65536;
// Densities stop growing here; far beyond full opacity for any intensity
// the brush composes with, and clear of int overflow with many threads.
constexpr int DENSITY_CAP = 1 << 30;
// Colour sums stop growing where weight × 255 would leave an int.
constexpr int SUM_WEIGHT_CAP = INT_MAX / 255 - QUAD_WEIGHT;

inline bool drawable(float x, float y)
{
    return std::fabs(x) < COORD_LIMIT && std::fabs(y) < COORD_LIMIT;
}

// x brought into [low, low + span); span > 0. The same as adding or
// subtracting span until it is inside, in one step for any distance.
inline int wrap_into(int x, int low, int span)
{
    long long const offset = (static_cast<long long>(x) - low) % span;
    return low + int(offset < 0 ? offset + span : offset);
}

// The frame's buffers as the renderer writes them during one chunk.
class FrameTarget
{
public:
    explicit FrameTarget(ImageOneFrameTindra& frame)
        : mpData(frame.mpPixelData.get())
        , mpList(frame.mpPixelList.get())
        , mpSums(frame.mpColorSums.get())
        , mpCount(&frame.mPixelsIndicesCount)
        , mWidth(frame.mWidth)
        , mHeight(frame.mHeight)
    {
        // An empty or inverted wrap box wraps nothing.
        if (frame.mTiling && frame.mBBoxWidth > 0 && frame.mBBoxHeight > 0) {
            mWrapX0 = frame.mBBox.x0;
            mWrapY0 = frame.mBBox.y0;
            mWrapWidth = frame.mBBoxWidth;
            mWrapHeight = frame.mBBoxHeight;
        }
    }

    bool Wraps() const { return mWrapWidth > 0; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int Count() const { return __atomic_load_n(mpCount, __ATOMIC_RELAXED); }

    // The pixel number of (x, y) after wrapping, or -1 outside the frame.
    template <bool Wrap>
    int Place(int x, int y) const
    {
        if (Wrap) {
            if (x < mWrapX0 || x - mWrapX0 >= mWrapWidth)
                x = wrap_into(x, mWrapX0, mWrapWidth);
            if (y < mWrapY0 || y - mWrapY0 >= mWrapHeight)
                y = wrap_into(y, mWrapY0, mWrapHeight);
        }
        if (unsigned(x) >= unsigned(mWidth) || unsigned(y) >= unsigned(mHeight))
            return -1;
        return y * mWidth + x;
    }

    // One hit of weight w on pixel p. Draw mode 2 (density) is safe from
    // many threads: a pixel is claimed once, so the list never holds it
    // twice and the sum does not depend on the order of the threads. Draw
    // mode 1 (colour sums) runs on one thread. A hit the full list has no
    // room for is dropped, never written past the list.
    template <int Mode>
    void Add(int p, int w, ColorA8 const& c)
    {
        if (Mode == 2)
            AddDensity(p, w);
        else
            AddColor(p, w, c);
    }

private:
    void AddDensity(int p, int w)
    {
        int* const cell = mpData + p;
        int const seen = __atomic_load_n(cell, __ATOMIC_RELAXED);
        if (seen == 0) {
            if (Count() >= ImageOneFrameTindra::LIST_CAPACITY)
                return;
            int const entry = __atomic_fetch_add(mpCount, 1, __ATOMIC_RELAXED);
            if (entry >= ImageOneFrameTindra::LIST_CAPACITY)
                return;
            int expected = 0;
            if (__atomic_compare_exchange_n(cell, &expected, w, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
                mpList[entry] = p;
                return;
            }
            // Another thread claimed the pixel meanwhile: the slot stays
            // unused, which the composition skips.
            mpList[entry] = -1;
        } else if (seen >= DENSITY_CAP) {
            return;
        }
        __atomic_fetch_add(cell, w, __ATOMIC_RELAXED);
    }

    void AddColor(int p, int w, ColorA8 const& c)
    {
        int entry = mpData[p];
        if (entry == 0) {
            entry = *mpCount;
            if (entry >= ImageOneFrameTindra::LIST_CAPACITY)
                return;
            *mpCount = entry + 1;
            mpData[p] = entry;
            mpList[entry] = p;
            int* const sums = mpSums[entry];
            sums[0] = w;
            sums[1] = w * c.r;
            sums[2] = w * c.g;
            sums[3] = w * c.b;
            return;
        }
        int* const sums = mpSums[entry];
        if (sums[0] >= SUM_WEIGHT_CAP)
            return;
        sums[0] += w;
        sums[1] += w * c.r;
        sums[2] += w * c.g;
        sums[3] += w * c.b;
    }

    int* mpData;
    int* mpList;
    int (*mpSums)[4];
    int* mpCount;
    int mWidth;
    int mHeight;
    int mWrapX0 = 0;
    int mWrapY0 = 0;
    int mWrapWidth = 0;
    int mWrapHeight = 0;
};

// Per-thread scratch of the polygon fill: signed area deltas of one
// quadrilateral's window, zero between quadrilaterals.
class PolygonScratch
{
public:
    // The largest window one quadrilateral is rasterised in; a larger one
    // is cut to this size from its top left corner.
    static constexpr int WINDOW = 600;
    static constexpr int STRIDE = WINDOW + 2;

    PolygonScratch()
        : mCells(new float[std::size_t(STRIDE) * WINDOW]())
    {
    }

    // Adds the quadrilateral x[0..3], y[0..3] (frame pixels, pixel (i, j)
    // covering [i, i + 1) × [j, j + 1)) to the frame: each covered pixel
    // receives its share of QUAD_WEIGHT by covered area. A twisted
    // quadrilateral covers both its lobes.
    template <int Mode, bool Wrap>
    void FillQuad(FrameTarget& target, float const* x, float const* y, ColorA8 const& colour);

private:
    void AddEdge(float x0, float y0, float x1, float y1, int width, int height);

    std::unique_ptr<float[]> mCells;
};

template <int Mode, bool Wrap>
void PolygonScratch::FillQuad(FrameTarget& target, float const* x, float const* y, ColorA8 const& colour)
{
    for (int k = 0; k < 4; ++k) {
        if (!drawable(x[k], y[k]))
            return;
    }
    float const minX = std::floor(std::min(std::min(x[0], x[1]), std::min(x[2], x[3])));
    float const maxX = std::ceil(std::max(std::max(x[0], x[1]), std::max(x[2], x[3])));
    float const minY = std::floor(std::min(std::min(y[0], y[1]), std::min(y[2], y[3])));
    float const maxY = std::ceil(std::max(std::max(y[0], y[1]), std::max(y[2], y[3])));
    int x0 = int(minX), x1 = int(maxX), y0 = int(minY), y1 = int(maxY);
    if (!Wrap) {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, target.Width());
        y1 = std::min(y1, target.Height());
    }
    x1 = std::min(x1, x0 + WINDOW);
    y1 = std::min(y1, y0 + WINDOW);
    int const width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0)
        return;

    // The whole quadrilateral's area (both triangles, so a twisted one is
    // not counted as nothing), for the weight per covered area.
    float const area = 0.5f * (std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]))
                               + std::fabs((x[2] - x[0]) * (y[3] - y[0]) - (x[3] - x[0]) * (y[2] - y[0])));
    float const ox = float(x0), oy = float(y0);
    for (int k = 0; k < 4; ++k) {
        int const n = (k + 1) & 3;
        AddEdge(x[k] - ox, y[k] - oy, x[n] - ox, y[n] - oy, width, height);
    }

    // Running sums of the deltas give each pixel's coverage; the first pass
    // keeps it in the cell and adds up the covered area.
    float covered = 0.0f;
    for (int row = 0; row < height; ++row) {
        float* const cells = mCells.get() + std::size_t(row) * STRIDE;
        float sum = 0.0f;
        for (int c = 0; c < width; ++c) {
            sum += cells[c];
            float const v = std::min(std::fabs(sum), 1.0f);
            cells[c] = v;
            covered += v;
        }
        cells[width] = 0.0f;
        cells[width + 1] = 0.0f;
    }
    // Nothing covered leaves every cell zero already.
    if (!(covered > 0.0f))
        return;
    float const share = float(QUAD_WEIGHT) / std::max(area, covered);
    for (int row = 0; row < height; ++row) {
        float* const cells = mCells.get() + std::size_t(row) * STRIDE;
        for (int c = 0; c < width; ++c) {
            float const v = cells[c];
            cells[c] = 0.0f;
            int const w = int(v * share + 0.5f);
            if (w <= 0)
                continue;
            int const p = Wrap ? target.Place<true>(x0 + c, y0 + row) : (y0 + row) * target.Width() + x0 + c;
            if (p >= 0)
                target.Add<Mode>(p, w, colour);
        }
    }
}

} // namespace tindra
