#pragma once

#include "fluid/fluid_interface.h"
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

#include "fluid/fluid_action_type.h"
#include "fluid/fluid_layer_type.h"
#include "fluid/fluid_params.h"
#include "parameters/bounding_box.h"
#include "parameters/owner_alive.h"

struct AffineTransformMapper;
class Canvas;
class FluidEngine;
class FluidOverlaySnapshot;
class QPainter;
class QPointF;
class Image;
class LayerManager;
class Mouse;
class Viewport;
struct ImageOneFrame_PixelsIndicesIterator;

// The painter's handle on the wet-paint simulation: owns the parameters,
// points at the installed engine, the image the engine renders into and the
// artwork's layer manager, and turns each main-loop pass into one engine
// update. It keeps the engine told of changes made outside it (other wet
// layers, the paper colour and its visibility) and carries ActionFluidEnd,
// through which finished whole-sheet operations become undo actions.
// Lives on the painter thread.
class Fluid : public QObject, public FluidInterface
{
    Q_OBJECT

public:
    // Parameters at their defaults and the stored "fluid" settings.
    Fluid();
    ~Fluid() override;

    // Installs the engine (not owned) and makes this controller its owner.
    void SetEngine(FluidEngine* engine);
    // Painter thread only: the engine changes with an engine switch.
    FluidEngine* GetEngine() const { return mpEngine; }
    FluidEngine* GetEngine() override { return mpEngine; }
    // The GUI thread's debug overlay in the mode mDebugOverlayMode, from the
    // row the installed engine last published; no engine is touched, so an
    // engine switch may run meanwhile.
    void DrawDebugOverlay(QPainter* painter, AffineTransformMapper const& viewToCanvas,
                          AffineTransformMapper const& canvasToView, QPointF const& pointer);
    Parameters<FluidParameterIds::Enum>* GetFluidParameters() override { return mParams.mParameters.get(); }
    FluidParams* GetParams() { return &mParams; }

    // Stores the manager and installs the listeners on layer changes and on
    // the paper colour and visibility; the paper listeners run once at once.
    void SetLayerManager(LayerManager* manager);
    LayerManager* GetLayerManager() const { return mpLayerManager; }

    // One engine update: 0 render only, 1 dry only, 2 full step. Parameter
    // changes reach the engine here, all at once; a changed paper file,
    // tiling or scale reloads the paper first. Nothing without an output image.
    void Update(int mode);
    // What the engines ask a full step before it draws its picture (see
    // FluidEngine::SetPictureHold); kept for every engine installed later.
    void SetPictureHold(std::function<bool()> hold);
    // Draws what held steps left undrawn into the output image.
    void CatchUpPicture();
    bool IsPictureHeld() const;

    // The layer manager's draw-on-canvas listener: hands the pass to the
    // installed engine with the layer count as it is now, so the shading
    // follows the stack however layers were added or removed since.
    void DrawLayerOnCanvas(Canvas* canvas, int position, BoundingBox<int> const& box,
                           ImageOneFrame_PixelsIndicesIterator const* pixels);

    FluidParams mParams;
    Image* mpOutputImage = nullptr;
    // The painter's pointer state and view, set by the painter's set-up.
    Mouse const* mpMouse = nullptr;
    Viewport* mpViewport = nullptr;
    // Read by the GUI thread's repaint.
    std::atomic<int> mDebugOverlayMode{0};
    FluidEngine_LayerType::Enum mDebugPlane = FluidEngine_LayerType::LayerNone;
    int mDebugCount = 0;

signals:
    void ActionFluidEnd(FluidActionType::Enum type);

private:
    void OnPaperChanged(ColorA8 background);

    FluidEngine* mpEngine = nullptr;
    // Every installed engine publishes the overlay's row here.
    std::shared_ptr<FluidOverlaySnapshot> mOverlaySnapshot;
    LayerManager* mpLayerManager = nullptr;
    std::function<bool()> mPictureHold;
    // Listeners left in the layer manager hold this weakly and go quiet once
    // the controller is gone; the painter replaces controllers on a new set-up.
    OwnerAlive<Fluid> mAlive;
};
