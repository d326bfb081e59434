#pragma once

#include "common/painter/layers/layer.h"
#include "debug/statistics_bunch.h"
#include "parameters/bounding_box.h"
#include "parameters/callbacks.h"
#include "parameters/color_a.h"
#include "parameters/parameter_number.h"
#include "parameters/qmutex_log.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

class Canvas;
class Image;
class LayerBitmap;
class LayerEditable;
class LayerManagerHost;
struct ImageOneFrame_PixelsIndicesIterator;

// The layers of the open artwork as a set: ids, the stack order, the current
// and the referential layer, the lists through which panels, the view, the
// fluid controller and the painter hear of changes; the compositing of the
// stack into the artwork canvas; layer creation and naming.
//
// Locks, always taken in this order: the compositing lock (one whole pass,
// and whatever replaces the temporary canvas or deletes layers), the
// temporary canvas's mutex, "mutex_LayerManager" (the layer set, the current
// layer, the update and redraw boxes, the grayscale flag), then a layer's
// "Parameters_mutex" (reading its settings under the layer set's lock). A
// registry runs its parameters' listeners, which may come here, without its
// own lock. The exchange with the artwork canvas takes the two canvas
// mutexes together.
class LayerManager : public QObject
{
    Q_OBJECT

public:
    using CurrentLayerParameterChangedCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int, Parameter*>;
    using IndexCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int>;
    using DirectIndexCallbacks = Callbacks_Impl<CallbacksMode::DIRECT, int>;
    using BackgroundColorCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, ColorA8>;
    using PlainCallbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED>;
    using DrawnOnCanvasCallbacks = Callbacks_Impl<CallbacksMode::DIRECT, Canvas*, int, BoundingBox<int> const&,
                                                  ImageOneFrame_PixelsIndicesIterator const*>;

    explicit LayerManager(LayerManagerHost* painter);
    ~LayerManager() override;

    // Lookups.
    Layer* GetLayer(int id) const;
    bool HasLayer(int id) const;
    // Null outside 0 .. count - 1.
    Layer* GetLayerAt(int position) const;
    // -1 for a position outside the order.
    int GetLayerIdAt(int position) const;
    // -1 for an id the manager does not hold.
    int GetLayerPosition(int id) const;
    int GetLayerIndex(int id) const { return GetLayerPosition(id); }
    int GetLayersCount() const;
    std::vector<int> GetOrder() const;
    Layer* GetCurrentLayer() const;
    int GetCurrentLayerId() const;
    int GetCurrentLayerIndex() const;
    Layer* GetFirstLayerOfType(LayerType::Enum type) const;
    Layer* GetReferentialLayer() const;
    // False without a current layer.
    bool IsCurrentLayerLocked() const;
    bool IsCurrentLayerVisible() const;
    // What another thread may know of the current layer, read under the
    // lock the painter deletes layers under: such a reader never holds a
    // layer that is gone meanwhile.
    struct CurrentLayerFacts
    {
        bool present = false;
        bool visible = true;
        bool locked = false;
        // of the bitmap family (bitmap, wet, editable, Corona), and its type
        bool bitmapFamily = false;
        LayerType::Enum type = LayerType::BITMAP;
    };
    CurrentLayerFacts GetCurrentLayerFacts() const;
    std::vector<int> GetLayerPositions(std::vector<int> const& ids) const;
    // "total:3 id:0 pos:2 type:4", one line per layer in ascending id.
    void Print(std::ostream& os) const;
    // Whether the map, the order and the positions agree; changes nothing.
    bool CheckConsistency() const;

    // Changing the set. A position beyond the end appends; a removed layer
    // is not deleted: the caller owns it from then on.
    void AddLayer(Layer* layer, int position);
    bool MoveLayer(int from, int to);
    void RemoveLayer(int id, int position);
    void RemoveLayerAt(int position);
    void RemoveLayerById(int id);
    void RemoveLayersAt(std::vector<int> positions);
    // Deletes every layer; ids start again at 0.
    void RemoveAllLayers();
    void MergeLayers(std::vector<int> positions, Layer* target);
    // Drawing and per-layer walks from the last position to the first.
    void SetReversedOrder(bool reversed);
    bool IsReversedOrder() const;

    // Selecting.
    void SelectLayer(int id, bool writeParameter);
    void SelectLayerAt(int position, bool writeParameter);
    void SetSelectedLayers(std::vector<int> positions);
    // Turns every other layer's referential mark off when layer is referential.
    void KeepSingleReferentialLayer(Layer* layer);

    // Listening.
    void AddLayersChangedCallback(QThread* thread, std::function<void()> const& function, bool callNow);
    void AddLayersAboutToChangeCallback(QThread* thread, std::function<void()> const& function, bool callNow);
    void AddCurrentIndexChangedCallback(QThread* thread, std::function<void(int)> const& function, bool callNow);
    void AddCurrentLayerChangedCallback(QThread* thread, std::function<void(int)> const& function, bool callNow);
    void AddCurrentLayerChangedDirectCallback(std::function<void(int)> const& function, bool callNow);
    void AddCurrentLayerParameterChangedCallback(QThread* thread, std::function<void(int, Parameter*)> const& function,
                                                 bool callNow);
    void AddLayerParameterChangedCallback(QThread* thread, std::function<void(int, Parameter*)> const& function,
                                          bool callNow);
    void AddBackgroundColorChangedCallback(QThread* thread, std::function<void(ColorA8)> const& function, bool callNow);
    void AddDrawnOnCanvasCallback(DrawnOnCanvasCallbacks::Function const& function);

    // Compositing.

    // Composites the box (working-canvas pixels) into the artwork canvas;
    // with an index list only the listed pixels are cleared and mixed. The
    // box is clipped to the canvas.
    void DrawLayersOnCanvas(BoundingBox<int> const& box, ImageOneFrame_PixelsIndicesIterator const* pixels);
    // Runs work with the canvas holding every visible layer as it stands,
    // also those left out of compositing while a transform previews them (a
    // save writes what is in the artwork, not what stands in for it); the
    // canvas is drawn as before again afterwards, also when work throws.
    void WithEveryLayerDrawn(std::function<void()> const& work);
    // The per-pass update: mirrors and housekeeping of every layer, then the
    // redraw box composited when draw is set, then a pending current-layer id.
    void Update(bool draw);
    void DrawLayer(Layer* layer, BoundingBox<int> const& box, ImageOneFrame_PixelsIndicesIterator const* pixels);
    void DrawCurrentLayer(BoundingBox<int> const& box, ImageOneFrame_PixelsIndicesIterator const* pixels);
    void DrawLayerAt(int position, BoundingBox<int> const& box, ImageOneFrame_PixelsIndicesIterator const* pixels);
    void RedrawCanvas();
    // Mix every layer over the whole box before the next, as compositing
    // did before it went band by band; for the benchmarks that compare the
    // two. Either way the pixels are the same.
    static void SetLayerByLayerCompositing(bool on);
    // Every pass hands its picture over by exchange, the whole of what the
    // last pass left put back first, as before a small pass after a large
    // one copied its box back instead; for the benchmarks that compare the
    // two. Either way the pixels are the same.
    static void SetWholeStaleRestore(bool on);
    // While the current layer changes and nothing below it does, a pass
    // mixes only the current layer and those above, over a kept composite of
    // the background and the layers below. Off, every pass mixes every
    // layer; either way the pixels are the same.
    void SetCompositeCacheEnabled(bool on);
    // Passes leave out the tiles of layer pictures that hold only
    // transparent pixels, learning which those are as they read them; off,
    // every layer is mixed whole. Either way the pixels are the same.
    void SetTransparentTileSkipping(bool on);
    // The listeners that draw between the layers draw nothing while idle
    // returns true (it may be called on any thread that composites): the
    // pass then skips them and may go band by band.
    void SetDrawnOnCanvasIdleCheck(std::function<bool()> const& idle);
    // Recomposites the whole picture and refreshes layer's thumbnail;
    // nothing without a current layer.
    void UpdateLayer(Layer* layer);
    void UpdateCurrentLayer();
    void UpdateLayerAt(int position);
    void RequestFullRedraw();
    void RequestFullRedrawAndCheck();
    // The whole canvas into the redraw box, for a change that leaves every
    // pixel of every layer as it was or reports what it wrote: what passes
    // learned of the pixels (the kept composite's tiles, the transparent
    // tiles) stays, where a full-redraw request drops it. The kept composite
    // sees the change in what it was made of.
    void RedrawAllKeepingPixels();
    // Layer-picture pixels changed: the box is mapped onto the working canvas
    // (a sample factor other than 1 shrinks it), clipped and added to the
    // redraw box.
    void AddRedrawBox(BoundingBox<int> const& layerBox);
    BoundingBox<int> GetRedrawBox() const;
    void ClearUpdateBox();
    void SetUpdateBox(BoundingBox<int> const& box);
    void SetUpdateBoxToCanvas();
    void AddUpdateBox(BoundingBox<int> const& box);
    BoundingBox<int> GetUpdateBox() const;
    void SetBackgroundColor(ColorA8 color);
    ColorA8 GetBackgroundColor() const;
    void SetIsGrayscaleView(bool on);
    bool IsGrayscaleView() const;
    void SetSampleFactor(float factor);
    void CreateTempCanvas();
    Canvas* GetTempCanvas() const;
    Canvas* GetCanvas() const { return mpCanvas; }
    bool IsUpdatePending() const { return mChanged; }
    // The colour the stack shows at (x, y), premultiplied; the layer layerId
    // contributes *color instead of its pixel.
    ColorA8 GetMixedColorAt(int x, int y, int layerId, ColorA8 const* color) const;
    ColorA8 GetMixedColorAtOverBackground(int x, int y, int layerId, ColorA8 const* color) const;
    StatisticsBunch const& GetStatistics() const { return mStatistics; }

    // Creation and naming.

    // A new layer of the type, filled with the straight colour, wired to the
    // manager but not added. Throws std::runtime_error "Invalid layer type."
    // and std::bad_alloc when memory cannot be found.
    Layer* CreateNewLayer(LayerType::Enum type, ColorA8 color);
    LayerBitmap* CreateNewLayerBitmap(ColorA8 color);
    LayerEditable* CreateNewLayerEditable();
    LayerBitmap* CreateNewLayerFluid();
    LayerBitmap* CreateNewLayerCorona();
    LayerBitmap* AddNewLayerBitmap(ColorA8 color);
    LayerEditable* AddNewLayerEditable();
    LayerBitmap* AddNewLayerFluid();
    LayerBitmap* AddNewLayerCorona();
    Layer* DuplicateLayerAt(int position);
    // name itself when no layer has it, else name with the first free
    // two-digit suffix from 02 ("Sketch 02").
    QString MakeUniqueLayerName(QString const& name) const;

    ParameterInt* mpCurrentLayerIdParameter = nullptr;

signals:
    void Select_signal(QVector<int> positions);

private:
    struct DrawEntry
    {
        Image* mpImage;
        ColorMixMode::Enum mMode;
        bool mDraw;
        // Mixed leaving out the picture's transparent tiles.
        bool mSkipTransparent;
    };

    void SetCurrentLayer(int position, int id, bool writeParameter);
    // No current layer: what removing the only layer leaves.
    void ClearCurrentLayer();
    void RebuildPositions();
    // Layers bottom first.
    std::vector<Layer*> LayersInDrawingOrder() const;
    BoundingBox<int> TakeRedrawBox();
    ColorA8 MixedColorAt(int x, int y, int layerId, ColorA8 const* color, ColorA8 start) const;
    void ApplyGrayscale(Image* image, BoundingBox<int> const& box);
    // The background (premultiplied), then every layer of the draw list,
    // into target over box, band by band.
    void MixBands(Image* target, BoundingBox<int> const& box, ColorA8 background) const;
    // The draw list's pictures made ready for skipping their transparent
    // tiles, and what was learned of them forgotten after a full-redraw
    // request.
    void PrepareTransparentTiles();
    static void MixEntry(Image* target, DrawEntry const& entry, BoundingBox<int> const& box);
    // The draw-list position from which a pass mixes over the kept
    // composite, the cache made ready for it; 0 when the pass mixes all.
    std::size_t PrepareCompositeCache(std::size_t split, ColorA8 background);
    // The kept composite over box (its missing tiles built whole first),
    // then the draw list from split on, band by band.
    void MixBandsOverCache(Image* target, BoundingBox<int> const& box, std::size_t split, ColorA8 background);
    bool DrawnOnCanvasListenersIdle() const;

    mutable QMutexLog mMutex;
    // Held for a whole compositing pass and by whatever swaps the temporary
    // canvas or deletes layers, so nothing changes under a pass.
    QMutexLog mCompositingMutex;
    std::unique_ptr<Canvas> mpTempCanvas;
    // Where the temporary picture may differ from the artwork picture: the
    // box of the last pass, whose old pixels the exchange left behind. The
    // next pass copies them back first unless it fills that box anew, so a
    // full redraw copies nothing. Under the compositing mutex.
    BoundingBox<int> mTempStale;
    LayerManagerHost* mpPainter;
    Canvas* mpCanvas = nullptr;

    std::map<int, Layer*> mLayers;
    std::vector<int> mOrder;
    std::map<int, int> mPositions;
    int mLastLayerId = -1;
    Layer* mpCurrentLayer = nullptr;
    int mCurrentLayerId = -1;
    BoundingBox<int> mUpdateBox;
    BoundingBox<int> mRedrawBox;
    bool mReversedOrder = false;

    CurrentLayerParameterChangedCallbacks mCurrentLayerParameterChangedCallbacks;
    CurrentLayerParameterChangedCallbacks mLayerParameterChangedCallbacks;
    IndexCallbacks mCurrentIndexChangedCallbacks;
    IndexCallbacks mCurrentLayerChangedCallbacks;
    DirectIndexCallbacks mCurrentLayerChangedDirectCallbacks;
    BackgroundColorCallbacks mBackgroundColorChangedCallbacks;
    PlainCallbacks mLayersChangedCallbacks;
    PlainCallbacks mLayersAboutToChangeCallbacks;
    DrawnOnCanvasCallbacks mDrawnOnCanvasCallbacks;

    ColorA8 mBackgroundColor{0, 0, 0, 0};
    StatisticsBunch mStatistics;
    std::atomic<bool> mChanged{false};
    bool mGrayscaleView = false;

    // Reused by every pass; guarded by the compositing lock.
    std::vector<DrawEntry> mDrawList;

    // What the kept composite was made of: a change in any of it (or an
    // epoch bumped by a full-redraw request) drops every tile.
    struct CacheKeyEntry
    {
        Image const* mpImage;
        std::uint64_t mVersion;
        ColorMixMode::Enum mMode;
        float mOpacity;
        bool mDraw;

        bool operator==(CacheKeyEntry const& o) const;
    };
    // The background and the layers below the current one, composited; tiles
    // are made when a pass first needs them. Guarded by the compositing lock.
    std::unique_ptr<Canvas> mpCacheCanvas;
    std::vector<unsigned char> mCacheTileValid;
    int mCacheTilesX = 0;
    int mCacheTilesY = 0;
    std::vector<CacheKeyEntry> mCacheKey;
    std::vector<CacheKeyEntry> mCacheKeyScratch;
    ColorA8 mCacheBackground;
    std::uint64_t mCacheEpochSeen = 0;
    std::atomic<std::uint64_t> mCacheEpoch{1};
    std::atomic<bool> mCacheEnabled{true};
    std::atomic<bool> mSkipTransparent{true};
    // The full-redraw epoch up to which the pictures' tiles were forgotten.
    std::uint64_t mTilesEpochSeen = 0;
    std::function<bool()> mDrawnOnCanvasIdle;
    // The listeners this manager put on layers, silenced when it goes, since
    // a removed layer may outlive it in an undo step.
    std::vector<std::weak_ptr<Layer::ParameterChangeCallbacks::Callback>> mParameterListeners;
    std::vector<std::weak_ptr<Callbacks_Impl<CallbacksMode::THREAD_TARGETED, BoundingBox<int> const>::Callback>>
        mRedrawListeners;
};
