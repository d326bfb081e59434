#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "brushes/dab_planes.h"
#include "common/painter/images/isa_namespace.h"

// Dabs land here and there on a sheet far larger than the caches, so the
// rows a dab works on are cold, and too short for the processor's own
// prefetcher to catch on before they end: left alone, a small dab waits for
// one memory round trip per row and plane after another. DabPrefetch asks
// for the cache lines of the rows a pass is about to reach, some rows
// ahead, so those trips overlap. It reads and writes no value.
class DabPrefetch
{
public:
    static constexpr int kMaxPlanes = 20;

    // The columns x0 .. x1 of rows of stride cells.
    DabPrefetch(int stride, int x0, int x1)
        : mStride(stride)
        , mX0(x0)
        , mX1(x1)
    {
    }

    // A plane whose cell c lies at p[c * Step]; an interleaved plane is
    // added once, by its first component.
    template <class T, int Step>
    void Add(DabPlane<T, Step> const& plane)
    {
        Add(plane.p, int(sizeof(T)) * Step);
    }

    // Every plane of a colour layer: its amount and its colours.
    template <int ColourStep>
    void Add(ColourLayer<ColourStep> const& layer)
    {
        Add(layer.amount);
        if constexpr (ColourStep == 1) {
            for (auto const& k : layer.k)
                Add(k);
        } else {
            Add(layer.k[0]);
        }
    }

    void Add(void const* base, int cellBytes)
    {
        if (!base || mCount == kMaxPlanes)
            return;
        mPlanes[mCount++] = {static_cast<char const*>(base), cellBytes};
        mRowBytes += std::max(mX1 - mX0 + 1, 0) * cellBytes;
    }

    // Rows y0 .. y1 are next: asks for the first of them. The askers are
    // inlined, for a function that only prefetches counts as pure to the
    // compiler, and a call to it whose result goes unused is dropped.
    VELLORA_PIXEL_INLINE void Start(int y0, int y1)
    {
        mY1 = y1;
        mAhead = mRowBytes > 0 ? std::max(1, std::min(kAheadBytes / mRowBytes, kMaxAheadRows)) : 0;
        int const last = std::min(y1, y0 + mAhead - 1);
        for (int y = y0; y <= last; ++y)
            Row(y);
    }

    // Row y is being worked on: asks for the row that many ahead.
    VELLORA_PIXEL_INLINE void Ahead(int y) const
    {
        if (mAhead > 0 && y + mAhead <= mY1)
            Row(y + mAhead);
    }

    // The lines of row y, into the second-level cache: asked into the
    // first, a dab's dozen planes crowd out the lines still in use and wait
    // on its few fill buffers (measured slower on most dabs).
    VELLORA_PIXEL_INLINE void Row(int y) const
    {
        if (mX1 < mX0)
            return;
        std::ptrdiff_t const first = std::ptrdiff_t(y) * mStride + mX0;
        std::ptrdiff_t const end = std::ptrdiff_t(y) * mStride + mX1 + 1;
        for (int i = 0; i < mCount; ++i) {
            Plane const& p = mPlanes[i];
            std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p.base + first * p.cellBytes) & ~std::uintptr_t(63);
            std::uintptr_t const e = reinterpret_cast<std::uintptr_t>(p.base + end * p.cellBytes);
            for (; a < e; a += 64)
                __builtin_prefetch(reinterpret_cast<void const*>(a), 0, 2);
        }
    }

private:
    // The lines asked for ahead, at most: enough rows to cover a memory
    // round trip, few enough to stay in the second-level cache until used.
    static constexpr int kAheadBytes = 24 * 1024;
    static constexpr int kMaxAheadRows = 64;

    struct Plane
    {
        char const* base;
        int cellBytes;
    };

    Plane mPlanes[kMaxPlanes] = {};
    int mCount = 0;
    int mStride;
    int mX0, mX1;
    int mRowBytes = 0;
    int mY1 = -1;
    int mAhead = 0;
};
