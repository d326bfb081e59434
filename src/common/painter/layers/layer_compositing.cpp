#include "common/painter/images/color_blending.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "parameters/parallel_chunks.h"
#include "parameters/scoped_guard.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

float seconds_since(Clock::time_point start)
{
    return std::chrono::duration<float>(Clock::now() - start).count();
}

std::atomic<bool> gWholeStaleRestore{false};

std::string const kTimerClear = "timer_canvas_temp_clear";
std::string const kTimerCallback = "timer_DrawLayersOnCanvas_callback";
std::string const kTimerInner = "timer_DrawLayersOnCanvas_inner";
std::string const kTimerBlending = "timer_DrawLayersOnCanvas_blending";
std::string const kTimerCopy = "timer_DrawLayersOnCanvas_copy_tmp_to_canvas";
std::string const kTimerAll = "timer_DrawLayersOnCanvas_all";
std::string const kTimerKept = "timer_DrawLayersOnCanvas_over_kept";

std::int64_t area(BoundingBox<int> const& box)
{
    return box.IsEmpty() ? 0 : std::int64_t(box.x1 - box.x0 + 1) * std::int64_t(box.y1 - box.y0 + 1);
}

ColorA8 premultiplied_pixel(ColorA8 color)
{
    return word_to_color(color_to_word(premultiply(color)));
}

// The blend of one pixel, chosen by mode through the dispatch table.
template <ColorMixMode::Enum M>
struct MixOnePixel
{
    static void f(ColorA8P* dst, ColorA8P src, float opacity) { ColorBlending::Mix_Functor<M>::f(dst, src, opacity); }
};

} // namespace

std::vector<Layer*> LayerManager::LayersInDrawingOrder() const
{
    QMutexLocker lock(&mMutex);
    std::vector<Layer*> layers;
    layers.reserve(mOrder.size());
    if (mReversedOrder) {
        for (auto it = mOrder.rbegin(); it != mOrder.rend(); ++it)
            layers.push_back(mLayers.at(*it));
    } else {
        for (int id : mOrder)
            layers.push_back(mLayers.at(id));
    }
    return layers;
}

void LayerManager::WithEveryLayerDrawn(std::function<void()> const& work)
{
    std::vector<Layer*> leftOut;
    {
        QMutexLocker lock(&mMutex);
        for (auto const& entry : mLayers)
            if (!entry.second->mDoRender)
                leftOut.push_back(entry.second);
    }
    if (leftOut.empty()) {
        work();
        return;
    }
    auto const draw = [this, &leftOut](bool render) {
        for (Layer* layer : leftOut)
            layer->SetDoRender(render);
        DrawLayersOnCanvas(mpCanvas->GetBBox(), nullptr);
    };
    draw(true);
    ScopedGuard const back([&draw] { draw(false); });
    work();
}

void LayerManager::DrawLayersOnCanvas(BoundingBox<int> const& requested, ImageOneFrame_PixelsIndicesIterator const* pixels)
{
    Clock::time_point const start = Clock::now();
    // One pass at a time, from the clearing to the copy-back: a second pass
    // between the exchange and the copy-back would hand back a stale picture.
    QMutexLocker pass(&mCompositingMutex);
    Canvas* const temp = mpTempCanvas.get();
    Image* const tempImage = temp->GetImage();
    Image* const canvasImage = mpCanvas->GetImage();
    BoundingBox<int> const box = requested.Intersected(mpCanvas->GetBBox()).Intersected(temp->GetBBox());
    if (box.IsEmpty())
        return;

    bool copyBack = false;
    {
        QMutexLocker tempLock(&temp->mMutex);
        Clock::time_point const blending = Clock::now();
        // A pass over a box fills every pixel of it again; one over listed
        // pixels only those. The picture is handed over by exchange, which
        // needs the rest of it put back first, or, when the rest is larger
        // than the box (a small pass after one over the whole sheet), by
        // copying the box alone back into the canvas.
        if (gWholeStaleRestore.load(std::memory_order_relaxed)) {
            if (!mTempStale.IsEmpty() && (pixels || box.Intersected(mTempStale) != mTempStale))
                tempImage->CopyBBoxFrom(*canvasImage, mTempStale);
        } else {
            copyBack = !pixels && area(box) < area(mTempStale) - area(mTempStale.Intersected(box));
            if (!copyBack)
                tempImage->CopyBBoxFromOutside(*canvasImage, mTempStale, pixels ? BoundingBox<int>() : box);
        }
        if (!copyBack)
            mTempStale.Clear();
        tempImage->ResetUpdate();
        ColorA8 background;
        bool grayscale;
        std::size_t split = 0;
        {
            // The layers bottom first, read under the manager mutex; the
            // mixing below runs without it.
            QMutexLocker lock(&mMutex);
            background = mBackgroundColor;
            grayscale = mGrayscaleView;
            mDrawList.clear();
            std::size_t const n = mOrder.size();
            for (std::size_t k = 0; k < n; ++k) {
                Layer* const layer = mLayers.at(mOrder[mReversedOrder ? n - 1 - k : k]);
                auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
                bool const draw = bitmap && layer->mOpacity > 0.0f && layer->mVisible && layer->mDoRender;
                ColorMixMode::Enum const mode = layer->mShowWater ? ColorMixMode::NORMAL : layer->mBlendMode;
                mDrawList.push_back({bitmap ? bitmap->mpImage : nullptr, mode, draw, false});
                if (layer == mpCurrentLayer && bitmap)
                    split = k;
            }
        }
        bool const listenersIdle = DrawnOnCanvasListenersIdle();
        bool const banded = !pixels && listenersIdle;
        if (banded) {
            PrepareTransparentTiles();
            split = PrepareCompositeCache(split, background);
        } else {
            split = 0;
        }

        // Over the kept composite the background is already there; band by
        // band, each band takes it while it is in the cache.
        if (split == 0) {
            if (pixels)
                temp->FillPixels(pixels, background);
            else if (!banded)
                temp->FillBBox(box, background);
        }
        tempImage->mFillColor = premultiplied_pixel(background);
        mStatistics.Add(kTimerClear, seconds_since(blending));

        Clock::time_point t = Clock::now();
        if (!listenersIdle)
            mDrawnOnCanvasCallbacks.Process("DrawLayersOnCanvas", temp, -1, box, pixels);
        mStatistics.Add(kTimerCallback, seconds_since(t));
        if (banded) {
            // Nobody draws between the layers: each band of rows takes every
            // layer while it stays in the cache, and each layer picture is
            // read once. Every pixel sees the same blends in the same order.
            t = Clock::now();
            if (split > 0)
                MixBandsOverCache(tempImage, box, split, background);
            else
                MixBands(tempImage, box, premultiplied_pixel(background));
            if (split > 0)
                mStatistics.Add(kTimerKept, seconds_since(t));
            for (DrawEntry const& entry : mDrawList)
                if (entry.mDraw)
                    entry.mpImage->ResetUpdate();
            mStatistics.Add(kTimerInner, seconds_since(t));
            mStatistics.Add(kTimerCallback, 0.0f);
        }
        for (std::size_t j = 0; !banded && j < mDrawList.size(); ++j) {
            DrawEntry const& entry = mDrawList[j];
            t = Clock::now();
            if (entry.mDraw) {
                if (pixels) {
                    tempImage->Mix_Iterator(entry.mpImage, entry.mMode, pixels);
                } else {
                    tempImage->Mix_BBox(entry.mpImage, entry.mMode, box);
                    entry.mpImage->ResetUpdate();
                }
            }
            mStatistics.Add(kTimerInner, seconds_since(t));
            t = Clock::now();
            if (!listenersIdle)
                mDrawnOnCanvasCallbacks.Process("DrawLayersOnCanvas", temp, int(j), box, pixels);
            mStatistics.Add(kTimerCallback, seconds_since(t));
        }
        if (grayscale)
            ApplyGrayscale(tempImage, box);
        mStatistics.Add(kTimerBlending, seconds_since(blending));
    }

    {
        Clock::time_point const t = Clock::now();
        QMutexLogPairLocker both(temp->mMutex, mpCanvas->mMutex);
        if (copyBack) {
            // As the exchange leaves the canvas, but for the pixels of the
            // rest; the picture here keeps them stale.
            canvasImage->CopyBBoxFrom(*tempImage, box);
            canvasImage->mFillColor = tempImage->mFillColor;
            canvasImage->ResetUpdate();
        } else {
            canvasImage->SwapContents(*tempImage);
        }
        canvasImage->Update(box);
        mStatistics.Add(kTimerCopy, seconds_since(t));
    }
    if (!copyBack)
        mTempStale = box;
    mStatistics.Add(kTimerAll, seconds_since(start));
}

namespace {

// Rows per band: a band of the canvas and one of a layer picture, about
// 128 KB each, stay in the core's cache together. Bands start at multiples
// of their height, which is whole tile rows of the transparent-tile records
// or a power of two within one, so a band learns the tiles it reads.
int band_rows(int width)
{
    constexpr int kBandPixels = 32 * 1024;
    constexpr int kTileRows = TransparentTiles::kRows;
    int const rows = std::max(1, kBandPixels / std::max(width, 1));
    if (rows >= kTileRows)
        return rows / kTileRows * kTileRows;
    int power = 1;
    while (power * 2 <= rows)
        power *= 2;
    return power;
}

// The least a helper thread is woken for: two bands of every layer.
constexpr int kBandsPerThread = 2;

// Pieces of the gray conversion, and the least a helper is woken for.
constexpr int kGrayChunkPixels = 16 * 1024;
constexpr int kGrayPixelsPerThread = 64 * 1024;

std::atomic<bool> gLayerByLayer{false};

} // namespace

void LayerManager::SetTransparentTileSkipping(bool on)
{
    mSkipTransparent.store(on);
}

void LayerManager::PrepareTransparentTiles()
{
    // Pixels written without a report come with a full-redraw request:
    // nothing learned of any picture is trusted after one.
    std::uint64_t const epoch = mCacheEpoch.load();
    if (epoch != mTilesEpochSeen) {
        for (DrawEntry const& entry : mDrawList)
            if (entry.mpImage)
                entry.mpImage->ForgetTransparentTiles();
        mTilesEpochSeen = epoch;
    }
    bool const skip = mSkipTransparent.load(std::memory_order_relaxed);
    for (DrawEntry& entry : mDrawList)
        entry.mSkipTransparent = skip && entry.mDraw && entry.mpImage->KeepTransparentTiles();
}

void LayerManager::MixEntry(Image* target, DrawEntry const& entry, BoundingBox<int> const& box)
{
    if (entry.mSkipTransparent)
        target->Mix_BBoxSkippingTransparent(entry.mpImage, entry.mMode, box);
    else
        target->Mix_BBox(entry.mpImage, entry.mMode, box);
}

void LayerManager::SetLayerByLayerCompositing(bool on)
{
    gLayerByLayer.store(on);
}

void LayerManager::SetWholeStaleRestore(bool on)
{
    gWholeStaleRestore.store(on);
}

void LayerManager::MixBands(Image* target, BoundingBox<int> const& box, ColorA8 background) const
{
    if (gLayerByLayer.load(std::memory_order_relaxed)) {
        target->FillBBox(box, background);
        for (DrawEntry const& entry : mDrawList)
            if (entry.mDraw)
                target->Mix_BBox(entry.mpImage, entry.mMode, box);
        return;
    }
    int const bandRows = band_rows(box.x1 - box.x0 + 1);
    int const firstBand = box.y0 / bandRows;
    int const bands = box.y1 / bandRows - firstBand + 1;
    // Bands handed out one at a time: a thread that loses its core to
    // another program holds up only its band, not a fixed share of them.
    parallel_chunks(bands, 1, kBandsPerThread, [&](int first, int last) {
        for (int b = first; b < last; ++b) {
            int const y0 = (firstBand + b) * bandRows;
            BoundingBox<int> const band(box.x0, std::max(y0, box.y0), box.x1, std::min(y0 + bandRows - 1, box.y1));
            target->FillBBox(band, background);
            for (DrawEntry const& entry : mDrawList)
                if (entry.mDraw)
                    MixEntry(target, entry, band);
        }
    });
}

namespace {

// Tiles of the kept composite: short enough in rows that the tile rows of a
// canvas spread evenly over the team, narrow enough that a dab-sized box
// builds little beyond itself.
constexpr int kCacheTileRows = 16;
constexpr int kCacheTileColumns = 128;

bool same_bits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

bool LayerManager::CacheKeyEntry::operator==(CacheKeyEntry const& o) const
{
    // A layer left out contributes nothing, whatever its pixels.
    if (mDraw != o.mDraw || mpImage != o.mpImage)
        return false;
    return !mDraw || (mVersion == o.mVersion && mMode == o.mMode && same_bits(mOpacity, o.mOpacity));
}

void LayerManager::SetCompositeCacheEnabled(bool on)
{
    mCacheEnabled.store(on);
}

void LayerManager::SetDrawnOnCanvasIdleCheck(std::function<bool()> const& idle)
{
    QMutexLocker pass(&mCompositingMutex);
    mDrawnOnCanvasIdle = idle;
}

bool LayerManager::DrawnOnCanvasListenersIdle() const
{
    return mDrawnOnCanvasCallbacks.IsEmpty() || (mDrawnOnCanvasIdle && mDrawnOnCanvasIdle());
}

std::size_t LayerManager::PrepareCompositeCache(std::size_t split, ColorA8 background)
{
    if (split == 0 || !mCacheEnabled.load(std::memory_order_relaxed) || gLayerByLayer.load(std::memory_order_relaxed))
        return 0;
    Image const* const canvasImage = mpCanvas->GetImageConst();
    int const width = canvasImage->mWidth;
    int const height = canvasImage->mHeight;
    mCacheKeyScratch.clear();
    for (std::size_t k = 0; k < split; ++k) {
        DrawEntry const& entry = mDrawList[k];
        Image const* const image = entry.mpImage;
        if (entry.mDraw && image->mScale == canvasImage->mScale
            && std::int64_t(image->mCount) < std::int64_t(width) * height) {
            // A picture smaller than the canvas read directly is cut by the
            // box's right edge: a tile would mix other pixels than the box.
            return 0;
        }
        mCacheKeyScratch.push_back({image, image ? image->GetVersion() : 0, entry.mMode,
                                    image ? image->mOpacity : 0.0f, entry.mDraw});
    }

    bool valid = mpCacheCanvas != nullptr;
    if (!valid || mpCacheCanvas->mFullWidth != mpCanvas->mFullWidth
        || mpCacheCanvas->mFullHeight != mpCanvas->mFullHeight) {
        mpCacheCanvas.reset();
        try {
            mpCacheCanvas = std::make_unique<Canvas>("Composite cache", mpCanvas->mFullWidth, mpCanvas->mFullHeight);
        } catch (std::bad_alloc const&) {
            // Only slower without it.
            return 0;
        }
        valid = false;
    }
    if (mpCacheCanvas->mSampleFactor != mpCanvas->mSampleFactor) {
        mpCacheCanvas->SetSampleFactor(mpCanvas->mSampleFactor);
        valid = false;
    }
    Image const* const cache = mpCacheCanvas->GetImageConst();
    if (cache->mWidth != width || cache->mHeight != height)
        return 0;
    std::uint64_t const epoch = mCacheEpoch.load();
    valid = valid && epoch == mCacheEpochSeen && background == mCacheBackground && mCacheKeyScratch == mCacheKey;
    if (!valid) {
        mCacheTilesX = (width + kCacheTileColumns - 1) / kCacheTileColumns;
        mCacheTilesY = (height + kCacheTileRows - 1) / kCacheTileRows;
        mCacheTileValid.assign(std::size_t(mCacheTilesX) * std::size_t(mCacheTilesY), 0);
        mCacheKey.swap(mCacheKeyScratch);
        mCacheBackground = background;
        mCacheEpochSeen = epoch;
    }
    return split;
}

void LayerManager::MixBandsOverCache(Image* target, BoundingBox<int> const& box, std::size_t split,
                                     ColorA8 background)
{
    Image* const cache = mpCacheCanvas->GetImage();
    // Filled through the picture: the canvas's own fill would take its lock
    // on every thread.
    ColorA8 const premultipliedBackground = premultiplied_pixel(background);
    int const width = cache->mWidth;
    int const height = cache->mHeight;
    int const ty0 = box.y0 / kCacheTileRows;
    int const tileRows = box.y1 / kCacheTileRows - ty0 + 1;
    int const tx0 = box.x0 / kCacheTileColumns;
    int const tx1 = box.x1 / kCacheTileColumns;
    std::size_t const n = mDrawList.size();
    parallel_chunks(tileRows, 1, 1, [&](int first, int last) {
        for (int b = first; b < last; ++b) {
            int const ty = ty0 + b;
            int const rowTop = ty * kCacheTileRows;
            int const rowBottom = std::min(rowTop + kCacheTileRows, height) - 1;
            unsigned char* const valid = mCacheTileValid.data() + std::ptrdiff_t(ty) * mCacheTilesX;
            // Runs of missing tiles, built whole and in one go each: a pixel's
            // blends do not depend on the box it is mixed in.
            for (int tx = tx0; tx <= tx1;) {
                if (valid[tx]) {
                    ++tx;
                    continue;
                }
                int end = tx;
                while (end + 1 <= tx1 && !valid[end + 1])
                    ++end;
                BoundingBox<int> const tiles(tx * kCacheTileColumns, rowTop,
                                             std::min((end + 1) * kCacheTileColumns, width) - 1, rowBottom);
                cache->FillBBox(tiles, premultipliedBackground);
                for (std::size_t k = 0; k < split; ++k)
                    if (mDrawList[k].mDraw)
                        MixEntry(cache, mDrawList[k], tiles);
                std::fill(valid + tx, valid + end + 1, static_cast<unsigned char>(1));
                tx = end + 1;
            }
            BoundingBox<int> const band(box.x0, std::max(box.y0, rowTop), box.x1, std::min(box.y1, rowBottom));
            target->CopyBBoxFrom(*cache, band);
            for (std::size_t k = split; k < n; ++k)
                if (mDrawList[k].mDraw)
                    MixEntry(target, mDrawList[k], band);
        }
    });
}

void LayerManager::ApplyGrayscale(Image* image, BoundingBox<int> const& box)
{
    // Integer weights, rounded: a gray stays the same gray however many
    // passes convert it again.
    int const rows = box.y1 - box.y0 + 1;
    int const width = image->mWidth;
    int const cols = box.x1 - box.x0 + 1;
    int const chunkRows = std::max(1, kGrayChunkPixels / std::max(cols, 1));
    int const rowsPerThread = std::max(1, kGrayPixelsPerThread / std::max(cols, 1));
    parallel_chunks(rows, chunkRows, rowsPerThread, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            ColorA8* p = image->mpPixels + std::ptrdiff_t(box.y0 + r) * width + box.x0;
            for (int x = box.x0; x <= box.x1; ++x, ++p) {
                unsigned const g = (299u * p->r + 587u * p->g + 114u * p->b + 500u) / 1000u;
                p->r = p->g = p->b = static_cast<unsigned char>(g);
            }
        }
    });
}

BoundingBox<int> LayerManager::TakeRedrawBox()
{
    QMutexLocker lock(&mMutex);
    BoundingBox<int> const box = mRedrawBox;
    mRedrawBox = BoundingBox<int>();
    return box;
}

void LayerManager::Update(bool draw)
{
    {
        QMutexLocker lock(&mMutex);
        for (auto const& [id, layer] : mLayers) {
            // Opacity, visibility, mode: no pixel of any layer changes.
            if (layer->UpdateParameters())
                RedrawAllKeepingPixels();
            layer->Update();
        }
    }
    if (draw) {
        BoundingBox<int> const box = TakeRedrawBox();
        if (!box.IsEmpty())
            DrawLayersOnCanvas(box, nullptr);
    }

    // A current-layer id written into the parameter elsewhere (undo, panels).
    // Only the manager's own thread applies it: a selection flushes the wet
    // sheet into the layer it leaves, and the repaint threads that update
    // the layers too would do that beside the painter's own work on it.
    if (QThread::currentThread() != thread())
        return;
    int id = -1;
    {
        QMutexLocker lock(&mMutex);
        int const before = mCurrentLayerId;
        if (mpCurrentLayerIdParameter->UpdateTargetVar()) {
            id = mCurrentLayerId;
            // The selection below makes the variable follow the layer it finds.
            mCurrentLayerId = before;
        }
    }
    if (id >= 0)
        SelectLayer(id, false);
    mChanged = false;
}

void LayerManager::DrawLayer(Layer* layer, BoundingBox<int> const& box, ImageOneFrame_PixelsIndicesIterator const* pixels)
{
    SetUpdateBox(box);
    DrawLayersOnCanvas(GetUpdateBox(), pixels);
    if (auto* const bitmap = dynamic_cast<LayerBitmap*>(layer))
        bitmap->UpdateThumbnail();
}

void LayerManager::DrawCurrentLayer(BoundingBox<int> const& box, ImageOneFrame_PixelsIndicesIterator const* pixels)
{
    Layer* const layer = GetCurrentLayer();
    if (layer)
        DrawLayer(layer, box, pixels);
}

void LayerManager::DrawLayerAt(int position, BoundingBox<int> const& box, ImageOneFrame_PixelsIndicesIterator const* pixels)
{
    if (Layer* const layer = GetLayerAt(position))
        DrawLayer(layer, box, pixels);
}

void LayerManager::RedrawCanvas()
{
    // Asked to redraw everything: nothing kept is trusted.
    mCacheEpoch.fetch_add(1);
    // The pass cuts the request to the canvas box under its lock: read here,
    // the box raced with another thread's pass swapping the canvas picture.
    DrawLayersOnCanvas(BoundingBox<int>(INT_MIN, INT_MIN, INT_MAX, INT_MAX), nullptr);
}

void LayerManager::UpdateLayer(Layer* layer)
{
    auto* const current = dynamic_cast<LayerBitmap*>(GetCurrentLayer());
    if (!current)
        return;
    Image const* const image = current->mpImage;
    DrawLayer(layer, BoundingBox<int>(0, 0, image->mWidth - 1, image->mHeight - 1), nullptr);
}

void LayerManager::UpdateCurrentLayer()
{
    UpdateLayer(GetCurrentLayer());
}

void LayerManager::UpdateLayerAt(int position)
{
    if (Layer* const layer = GetLayerAt(position))
        UpdateLayer(layer);
}

void LayerManager::RequestFullRedraw()
{
    // Whoever changed pixels without reporting them asks for this.
    mCacheEpoch.fetch_add(1);
    QMutexLocker lock(&mMutex);
    mRedrawBox = mpCanvas->GetBBox();
}

void LayerManager::RedrawAllKeepingPixels()
{
    QMutexLocker lock(&mMutex);
    mRedrawBox = mpCanvas->GetBBox();
}

void LayerManager::RequestFullRedrawAndCheck()
{
    RequestFullRedraw();
    CheckConsistency();
}

void LayerManager::AddRedrawBox(BoundingBox<int> const& layerBox)
{
    if (layerBox.IsEmpty())
        return;
    // Layer pictures are full size; with a sample factor f the working
    // canvas pixel x shows layer pixel f x.
    float const f = mpCanvas->mSampleFactor;
    BoundingBox<int> box = layerBox;
    if (f != 1.0f) {
        box = BoundingBox<int>(int(std::floor(float(layerBox.x0) / f)), int(std::floor(float(layerBox.y0) / f)),
                               int(std::ceil(float(layerBox.x1) / f)), int(std::ceil(float(layerBox.y1) / f)));
    }
    box = box.Intersected(mpCanvas->GetBBox());
    QMutexLocker lock(&mMutex);
    mRedrawBox.Add(box);
}

BoundingBox<int> LayerManager::GetRedrawBox() const
{
    QMutexLocker lock(&mMutex);
    return mRedrawBox;
}

void LayerManager::ClearUpdateBox()
{
    QMutexLocker lock(&mMutex);
    mUpdateBox = BoundingBox<int>();
}

void LayerManager::SetUpdateBox(BoundingBox<int> const& box)
{
    QMutexLocker lock(&mMutex);
    mUpdateBox = box;
    if (box.IsEmpty())
        return;
    mUpdateBox.x0 = std::max(mUpdateBox.x0, 0);
    mUpdateBox.y0 = std::max(mUpdateBox.y0, 0);
    mUpdateBox.x1 = std::min(mUpdateBox.x1, mpCanvas->GetWidth() - 1);
    mUpdateBox.y1 = std::min(mUpdateBox.y1, mpCanvas->GetHeight() - 1);
}

void LayerManager::SetUpdateBoxToCanvas()
{
    SetUpdateBox(mpCanvas->GetBBox());
}

void LayerManager::AddUpdateBox(BoundingBox<int> const& box)
{
    QMutexLocker lock(&mMutex);
    BoundingBox<int> grown = mUpdateBox;
    grown.Add(box);
    SetUpdateBox(grown);
}

BoundingBox<int> LayerManager::GetUpdateBox() const
{
    QMutexLocker lock(&mMutex);
    return mUpdateBox;
}

void LayerManager::SetBackgroundColor(ColorA8 color)
{
    QMutexLocker lock(&mMutex);
    if (color == mBackgroundColor)
        return;
    mBackgroundColor = color;
    mBackgroundColorChangedCallbacks.Process("LayerManager", color);
    SetUpdateBoxToCanvas();
}

ColorA8 LayerManager::GetBackgroundColor() const
{
    QMutexLocker lock(&mMutex);
    return mBackgroundColor;
}

void LayerManager::SetIsGrayscaleView(bool on)
{
    mpPainter->Exec([this, on] {
        QMutexLocker lock(&mMutex);
        mGrayscaleView = on;
        RedrawAllKeepingPixels();
    }, "LayerManager::SetIsGrayscaleView");
}

bool LayerManager::IsGrayscaleView() const
{
    QMutexLocker lock(&mMutex);
    return mGrayscaleView;
}

void LayerManager::SetSampleFactor(float factor)
{
    if (std::isnan(factor) || factor == mpCanvas->mSampleFactor)
        return;
    QMutexLocker pass(&mCompositingMutex);
    mpCanvas->SetSampleFactor(factor);
    mpTempCanvas->SetSampleFactor(factor);
    RedrawAllKeepingPixels();
}

void LayerManager::CreateTempCanvas()
{
    QMutexLocker pass(&mCompositingMutex);
    // The same full size and sample factor as the artwork canvas: a pass
    // exchanges the two pictures, which must stay alike.
    auto temp = std::make_unique<Canvas>("Temp", mpCanvas->mFullWidth, mpCanvas->mFullHeight);
    temp->SetSampleFactor(mpCanvas->mSampleFactor);
    QMutexLocker lock(&mMutex);
    mpTempCanvas = std::move(temp);
    mTempStale = mpCanvas->GetBBox();
    mpCacheCanvas.reset();
}

Canvas* LayerManager::GetTempCanvas() const
{
    QMutexLocker lock(&mMutex);
    return mpTempCanvas.get();
}

ColorA8 LayerManager::MixedColorAt(int x, int y, int layerId, ColorA8 const* color, ColorA8 start) const
{
    QMutexLocker lock(&mMutex);
    ColorA8P result = word_to_color<premultiplied>(color_to_word(start));
    for (Layer* layer : LayersInDrawingOrder()) {
        auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
        if (!bitmap || !(layer->mOpacity > 0.0f) || !layer->mVisible || !layer->mDoRender)
            continue;
        ColorA8 source;
        if (layer->GetId() == layerId && color) {
            source = *color;
        } else {
            Image const* const image = bitmap->mpImage;
            if (x < 0 || y < 0 || x >= image->mWidth || y >= image->mHeight)
                continue;
            source = image->mpPixels[std::ptrdiff_t(y) * image->mWidth + x];
        }
        ColorMixMode::EnumToFunctionTemplateArg<MixOnePixel>(layer->mBlendMode, &result,
                                                             word_to_color<premultiplied>(color_to_word(source)),
                                                             layer->mOpacity);
    }
    return word_to_color(color_to_word(result));
}

ColorA8 LayerManager::GetMixedColorAt(int x, int y, int layerId, ColorA8 const* color) const
{
    return MixedColorAt(x, y, layerId, color, ColorA8(0, 0, 0, 0));
}

ColorA8 LayerManager::GetMixedColorAtOverBackground(int x, int y, int layerId, ColorA8 const* color) const
{
    return MixedColorAt(x, y, layerId, color, premultiplied_pixel(GetBackgroundColor()));
}
