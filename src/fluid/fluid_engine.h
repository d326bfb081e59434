#pragma once

#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "debug/statistics.h"
#include "fluid/fluid_layer_type.h"
#include "fluid/fluid_overlay_snapshot.h"
#include "fluid/fluid_plane_view.h"
#include "parameters/bounding_box.h"

class Canvas;
class QPainter;
class QPointF;
struct AffineTransformMapper;
class Fluid;
class FluidParams;
class Image;
class LayerFluid;
class LayerManager;
struct ImageOneFrame_PixelsIndicesIterator;

using FluidStatistics = std::unordered_map<std::string, Statistics<float>>;

// The wet-paint simulation of one artwork: grid geometry, the numbered planes,
// the boxes that say what a step processes and what changed, paper loading
// and the operations every engine variant shares. The variants own the plane
// storage and the step. Everything runs on the painter thread.
class FluidEngine
{
public:
    FluidEngine(int width, int height, FluidParams* params);
    FluidEngine(FluidEngine const&) = delete;
    FluidEngine& operator=(FluidEngine const&) = delete;
    virtual ~FluidEngine();

    virtual void WetAllCanvas();
    virtual void DryAllCanvas();
    virtual void DryFastAllCanvas();
    // True when no cell of the water plane, border included, holds more than 0.
    virtual bool IsDry();
    // The wet colour at a canvas pixel as packed premultiplied ARGB.
    virtual unsigned int GetPixelColor(int x, int y);
    // Allocates and resets every plane for the current dimensions.
    virtual bool Init() = 0;
    // One simulation step, rendering the wet layer's pixels into image.
    virtual bool Step(int stepCounter, Image* image, int mode) = 0;
    // The storage that holds a plane; null outside 0..16.
    virtual void* Layer_GetData(FluidEngine_LayerType::Enum type, int access) = 0;
    // Where a plane lives in this engine's layout; base: a plane of its own
    // with the element type of Layer_GetTypeId.
    virtual FluidPlaneView Layer_GetView(FluidEngine_LayerType::Enum type, int access);
    virtual void BeginCopyState();
    virtual void EndCopyState();
    // Zeroes planes 0 to 14; plane 15 and the paper keep their values.
    virtual void ClearAll();
    // Writes planes 0 to 12 as pictures into folder/<plane>/ for debugging.
    // The folder is the program's own; the prefix is a bare name part
    // (IsDumpPrefixValid), anything else is refused and nothing is written.
    // Returns false when refused.
    virtual bool DumpLayers(QString folder, QString prefix);

    void SetDimensions(int width, int height);
    void SetChangedBBox(BoundingBox<int> box);
    void UpdateAll();
    BoundingBox<int> GetBBox() const { return mBoundsBBox; }
    void ResetChangedBBox() { mChangedBBox.Clear(); }
    void SetOtherLayersChanged() { mOtherLayersChanged.store(true); }
    bool TakeOtherLayersChanged() { return mOtherLayersChanged.exchange(false); }
    BoundingBox<int> ToEngineBBox(BoundingBox<int> const& canvasBox) const;
    BoundingBox<int> ToCanvasBBox(BoundingBox<int> const& cellBox) const;

    // One main-loop pass: step, optional debug view of one plane, report the
    // processed box. Returns the count of nonzero cells of the debug view.
    int Update(Image* image, int mode, FluidEngine_LayerType::Enum debugPlane);
    // Asked by a full step once its planes have moved, before it draws
    // them: true leaves that picture for CatchUpPicture, so that a press
    // waiting for the pass is painted and shown before the whole wet region
    // is drawn again. Engines that draw every step at once never ask.
    void SetPictureHold(std::function<bool()> hold) { mPictureHold = std::move(hold); }
    // Draws and reports what held steps left undrawn; the picture is then
    // what drawing every step at once gives.
    virtual void CatchUpPicture(Image* image) {}
    // Backs the still unbacked pages of the planes a stroke's first steps
    // write, a piece at a time while more() says so, without changing a
    // value: a dry sheet keeps them unbacked until the painter rests on it.
    // True once nothing is left to bring in. Engines that back every plane
    // as they make it have nothing to do.
    virtual bool BringPlanesIn(std::function<bool()> const& more) { return true; }
    bool IsPictureHeld() const { return !mHeldPictureBBox.IsEmpty(); }
    // Fills the paper plane from the paper texture named by the parameters.
    void LoadPaper();
    // Whether LoadPaper refuses a paper picture of the declared size (an
    // invalid size is for the decoder to refuse): too many pixels, or, when
    // tiled, a tile at the scale too large.
    static bool PaperTooLarge(QSize declared, bool tile, float scale);
    // Takes over the whole simulation state of another engine.
    bool CopyStateFrom(FluidEngine& other);

    // The exchange with the wet layer. Loading makes the engine hold the
    // layer's state (no water, no carried pigment); storing writes the
    // wetness and the settled pigment back.
    void LoadFromLayerFluid(LayerFluid* layer, LayerManager* manager);
    void StoreToLayerFluid(LayerFluid* layer);
    // Rebuilds the plane of the other wet layers' settled pigment.
    void SumOtherFluidLayers(LayerFluid* current, LayerManager* manager);
    // The layer manager's draw-on-canvas listener, through the owner's layer
    // manager: the paper colour under all layers (position -1) and the paper
    // and relief shading over them (position layerCount - 1). Only while the
    // current layer is a wet layer.
    void DrawLayerOnCanvasCallbackSync(Canvas* canvas, int position, int layerCount, BoundingBox<int> box,
                                       ImageOneFrame_PixelsIndicesIterator const* pixels);

    // Letters, digits, '_', '-' and '.', no "..": nothing that leads out of
    // the dump folder. The empty prefix is valid.
    static bool IsDumpPrefixValid(QString const& prefix);

    // The GUI thread's overlay of cell values along one row, drawn from the
    // row the painter last published; pointer is in view coordinates, the
    // mappers are the viewport's view-to-canvas and canvas-to-view
    // transforms. Mode 0 draws nothing and withdraws the request.
    void DrawDebugOverlay(QPainter* painter, AffineTransformMapper const& viewToCanvas,
                          AffineTransformMapper const& canvasToView, QPointF const& pointer, int mode);
    // On the painter thread: copies the row the overlay asked for.
    void PublishOverlaySnapshot();
    FluidOverlaySnapshot& GetOverlaySnapshot() const { return *mOverlaySnapshot; }
    // The row the engine publishes into from now on; the controller hands
    // every engine it installs its own, which outlives engine switches.
    // Painter thread.
    void SetOverlaySnapshot(std::shared_ptr<FluidOverlaySnapshot> snapshot);

    static std::string Layer_GetName(FluidEngine_LayerType::Enum type);
    static int Layer_GetTypeId(FluidEngine_LayerType::Enum type);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetStride() const { return mStride; }
    int GetRows() const { return mRows; }
    int GetSize() const { return mSize; }
    int GetBorderLeft() const { return mBorderLeft; }
    int GetBorderRight() const { return mBorderRight; }
    int GetBorderTop() const { return mBorderTop; }
    int GetBorderBottom() const { return mBorderBottom; }
    BoundingBox<int> GetInnerBBox() const { return mInnerBBox; }
    BoundingBox<int> GetUpdateBBox() const { return mUpdateBBox; }
    BoundingBox<int> GetChangedBBox() const { return mChangedBBox; }
    // Cells painted while the steps only rendered, waiting for the next step
    // that simulates; empty in a family whose steps find the water anew.
    BoundingBox<int> GetUnsimulatedBBox() const { return mUnsimulatedBBox; }
    bool IsWet() const { return mWet; }
    float GetPeakVelocity() const { return mPeakVelocity; }
    bool IsStoreNeeded() const { return mStoreNeeded; }
    void SetStoreNeeded(bool needed) { mStoreNeeded = needed; }
    int GetStepCounter() const { return mStepCounter; }
    FluidParams* GetParams() const { return mpParams; }
    FluidStatistics const& GetStatistics() const { return *mStatistics; }

    // Written by the dab engines and the step.
    BoundingBox<int> mProcessBBox;
    int mDabExtents[4] = {0, 0, 0, 0};
    BoundingBox<int> mDabBBox;
    Fluid* mpOwner = nullptr;

protected:
    // Everything SetDimensions sets, kept so that a failed Init can put back
    // the geometry its arrays still have.
    struct Geometry
    {
        int width = 0, height = 0, stride = 0, rows = 0, size = 0;
        int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
        BoundingBox<int> inner, bounds, process, dab, changed, update, unsimulated;
        int stepCounter = 0;
    };
    Geometry SaveGeometry() const;
    void RestoreGeometry(Geometry const& g);

    // "folder/name/<time>_<prefix>_name.bmp" (no prefix part when empty),
    // the subfolder made; time is the elapsed-time text of the dump.
    static QString DumpFilePath(QString const& folder, QString const& time, QString const& prefix,
                                QString const& name);

    // Adds the duration of one timed phase to its statistics entry.
    void AddTiming(char const* label, float milliseconds);

    BoundingBox<int> InvertedBoundsBBox() const
    {
        return BoundingBox<int>(mBoundsBBox.x1, mBoundsBBox.y1, mBoundsBBox.x0, mBoundsBBox.y0);
    }

    int mWidth = 0;
    int mHeight = 0;
    int mStride = 0;
    int mRows = 0;
    int mSize = 0;
    bool mWet = false;
    float mPeakVelocity = 0.0f;
    FluidParams* mpParams = nullptr;
    BoundingBox<int> mInnerBBox;
    BoundingBox<int> mBoundsBBox;
    BoundingBox<int> mUpdateBBox;
    BoundingBox<int> mChangedBBox;
    BoundingBox<int> mUnsimulatedBBox;
    // What a full step changed of the picture and of what its shading reads,
    // in engine cells, when the step worked that out itself; otherwise the
    // step reports its whole processing box.
    BoundingBox<int> mStepShownBBox;
    bool mStepShownBBoxKnown = false;
    std::function<bool()> mPictureHold;
    // Cells whose picture a held step left as it was.
    BoundingBox<int> mHeldPictureBBox;
    bool mStoreNeeded = false;
    std::atomic<bool> mOtherLayersChanged{false};
    int mBorderLeft = 0;
    int mBorderRight = 0;
    int mBorderTop = 0;
    int mBorderBottom = 0;
    std::unique_ptr<FluidStatistics> mStatistics;
    int mStepCounter = 0;
    std::shared_ptr<FluidOverlaySnapshot> mOverlaySnapshot = std::make_shared<FluidOverlaySnapshot>();
};

// The debug overlay of cell values along one row (FluidEngine::DrawDebugOverlay),
// drawn from what was published into snapshot; it never touches an engine.
void draw_fluid_debug_overlay(QPainter* painter, FluidOverlaySnapshot& snapshot,
                              AffineTransformMapper const& viewToCanvas, AffineTransformMapper const& canvasToView,
                              QPointF const& pointer, int mode);

// Debug view of one float plane: pixel (x, y) shows cell (x + 1, y + 1) as
// grey trunc(v * 255); returns the count of nonzero cells.
int draw_plane_to_image(Image* image, float const* plane, int stride, int rows);
// The same for a plane of any layout and element type.
int draw_plane_to_image(Image* image, FluidPlaneView const& plane);

// Measures a phase on the system clock in whole milliseconds.
class FluidPhaseTimer
{
public:
    FluidPhaseTimer();
    float ElapsedMilliseconds() const;

private:
    long long mStartNs;
};
