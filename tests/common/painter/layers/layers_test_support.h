#pragma once

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

// The layer kinds of the libraries above the layers, as far as the manager
// sees them: a bitmap layer of another type.
class KindLayer : public LayerBitmap
{
public:
    KindLayer(LayerType::Enum type, int width, int height, int id)
        : LayerBitmap(width, height, id)
        , mKind(type)
    {
    }

    LayerType::Enum GetType() const override { return mKind; }

    LayerType::Enum mKind;
};

// A painter as the layer manager sees it: an artwork canvas, kinds 3 and 4.
class TestHost : public LayerManagerHost
{
public:
    TestHost(int width, int height)
        : mCanvas("", float(width), float(height))
    {
    }

    Canvas* GetCanvas() override { return &mCanvas; }
    void FlushDataToLayer() override { ++mFlushes; }
    bool FreeMemory() override { return false; }
    LayerBitmap* CreateLayerOfType(LayerType::Enum type, int width, int height, int id) override
    {
        return new KindLayer(type, width, height, id);
    }

    Canvas mCanvas;
    int mFlushes = 0;
};

// A manager over a canvas of width x height.
struct ManagerFixture
{
    ManagerFixture(int width, int height)
        : mHost(width, height)
        , mManager(std::make_unique<LayerManager>(&mHost))
    {
    }

    TestHost mHost;
    std::unique_ptr<LayerManager> mManager;
};

// Random premultiplied pixels (no colour byte above alpha), some of them
// transparent and some opaque.
inline void fill_random_premultiplied(Image* image, std::mt19937& rng)
{
    for (int i = 0; i < image->mFullWidth * image->mFullHeight; ++i) {
        int const pick = int(rng() % 8u);
        int const a = pick == 0 ? 0 : pick == 1 ? 255 : int(rng() % 256u);
        std::uniform_int_distribution<int> channel(0, a);
        image->mpPixels[i] = ColorA8(channel(rng), channel(rng), channel(rng), a);
    }
}

inline ColorA8 pixel(Image const* image, int x, int y)
{
    return image->mpPixels[std::ptrdiff_t(y) * image->mWidth + x];
}

// The canvases of two artworks fed the same changes, pixel for pixel; the
// names say which way each was mixed.
inline ::testing::AssertionResult SameCanvases(LayerManager const& first, char const* firstName,
                                               LayerManager const& second, char const* secondName)
{
    Image const* const a = first.GetCanvas()->GetImageConst();
    Image const* const b = second.GetCanvas()->GetImageConst();
    if (a->mWidth != b->mWidth || a->mHeight != b->mHeight)
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a->mHeight; ++y)
        for (int x = 0; x < a->mWidth; ++x)
            if (pixel(a, x, y) != pixel(b, x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << pixel(a, x, y) << " "
                                                     << firstName << ", " << pixel(b, x, y) << " " << secondName;
    return ::testing::AssertionSuccess();
}

// The same artwork twice, the second manager mixing another way (set by the
// test); every change goes to both, and their canvases must agree.
struct ManagerTwins
{
    ManagerTwins(int width, int height, char const* firstName, char const* secondName)
        : first(width, height)
        , second(width, height)
        , mFirstName(firstName)
        , mSecondName(secondName)
    {
    }

    void ForBoth(std::function<void(LayerManager&)> const& f)
    {
        f(*first.mManager);
        f(*second.mManager);
    }

    ::testing::AssertionResult Same() const
    {
        return SameCanvases(*first.mManager, mFirstName, *second.mManager, mSecondName);
    }

    ManagerFixture first;
    ManagerFixture second;
    char const* mFirstName;
    char const* mSecondName;
};

inline LayerBitmap* bitmap_at(LayerManager& m, int position)
{
    return dynamic_cast<LayerBitmap*>(m.GetLayerAt(position));
}

// Every pixel of the artwork canvas against the per-pixel oracle.
inline ::testing::AssertionResult CanvasEqualsOracle(LayerManager const& m)
{
    Image const* const canvas = m.GetCanvas()->GetImageConst();
    for (int y = 0; y < canvas->mHeight; ++y) {
        for (int x = 0; x < canvas->mWidth; ++x) {
            ColorA8 const expected = m.GetMixedColorAtOverBackground(x, y, -1, nullptr);
            ColorA8 const got = pixel(canvas, x, y);
            if (got != expected)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got << ", oracle "
                                                     << expected;
        }
    }
    return ::testing::AssertionSuccess();
}
