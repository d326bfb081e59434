#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "brushes/brush_aquarelle.h"
#include "brushes/brush_manager_aquarelle.h"
#include "common/painter/canvas_links.h"
#include "common/painter/editors/affine_transform.h"
#include "common/painter/editors/editor_path_paint_params.h"
#include "common/painter/layers/layer_manager_host.h"
#include "common/painter/painter_artwork.h"
#include "common/painter/painter_loop.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/stroke/pointer_record.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/mouse.h"
#include "common/painter/tools/tool.h"
#include "debug/events_buffer.h"
#include "fluid/fluid.h"
#include "parameters/delayed_events.h"
#include "parameters/painter_pause_control.h"
#include "parameters/qmutex_log.h"
#include "undo/actions.h"

class ActionBrushStrokeBitmap;
class Brush;
class BrushCorona;
class BrushEraser;
class BrushFill;
class BrushPickColor;
class BrushSimple;
class BrushTindra;
class Canvas;
class CoronaRepaintDriver;
class Fader;
class Fluid;
class FluidUndoRecorder;
class GLWidget;
class NewBrushIconCapture;
class Image;
class ImageOneFrame;
class ImageOneFrameTindra;
class LayerManager;
class MousePosBuffer;
class Palette;
class QTimer;
class Renderer;
class StatisticsBunch;
class ToolManager;
class ToolTransform;
class TransformToolWidget;
class Viewport;
class WacomController;

// The painting state of the open artwork, owned and driven by the painter
// thread: its update timer runs the main loop, whose passes run the work
// queued by other threads, drain the pointer events, let the current brush
// paint, step the fluid, composite the layers and close finished strokes
// into undo actions. Other threads reach it through Exec, ExecBeforeMainLoop,
// PushToEventsBuffer, the pauses and the accessors.
//
// It is made of two owned parts: its loop (mLoop: the timers, the pass's
// lock, the queued work, the pauses) and its artwork (mArtwork: what the
// core set-up builds). The constructor builds only the light members; the
// core set-up fills the heavy ones (undo stack, canvas, layers, brushes,
// fluid, timer) and raises mLoop.mCoreInitialized. The stroke in progress
// belongs to the stroke session.
//
// Locks: "MainLoopMutex" is held by the tick for its whole pass, by a new
// artwork's set-up and by a layer switch loading the wet planes (the Corona
// thread composites under it); the pause hand-over ("Painter_pause_mutex")
// and the GUI hand-over ("Painter_guipause_mutex") are never held together,
// and neither while a pass runs its work.
class Painter : public PainterQtInterface, public LayerManagerHost, private StrokeHost
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    explicit Painter(QObject* parent = nullptr);
    // Prints the statistics; drops queued work unrun.
    ~Painter() override;

    // The watercolour tools by id; null for a tool not made.
    BrushAquarelle* GetAquarelleTool(ToolId::Enum id) const;
    BrushAquarelleHooks* GetBrushAquarellePaintWatercolor() override { return GetAquarelleTool(ToolId::AQUARELLE_PAINT_WATERCOLOR); }
    BrushAquarelleHooks* GetBrushAquarellePaintAcrylic() override { return GetAquarelleTool(ToolId::AQUARELLE_PAINT_ACRYLIC); }
    BrushAquarelleHooks* GetBrushAquarellePaintInk() override { return GetAquarelleTool(ToolId::AQUARELLE_PAINT_INK); }
    BrushAquarelleHooks* GetBrushAquarellePaintPencil() override { return GetAquarelleTool(ToolId::AQUARELLE_PAINT_PENCIL); }
    BrushAquarelleHooks* GetBrushAquarellePaintPastel() override { return GetAquarelleTool(ToolId::AQUARELLE_PAINT_PASTEL); }
    BrushAquarelleHooks* GetBrushAquarellePaintMarker() override { return GetAquarelleTool(ToolId::AQUARELLE_PAINT_MARKER); }
    BrushAquarelleHooks* GetBrushAquarellePaintAirbrush() override { return GetAquarelleTool(ToolId::AQUARELLE_PAINT_AIRBRUSH); }
    BrushAquarelleHooks* GetBrushAquarelleSmudge() override { return GetAquarelleTool(ToolId::AQUARELLE_SMUDGE); }
    BrushAquarelleHooks* GetBrushAquarelleEraser() override { return GetAquarelleTool(ToolId::AQUARELLE_ERASER); }
    BrushAquarelleHooks* GetBrushAquarelleBlend() override { return GetAquarelleTool(ToolId::AQUARELLE_BLEND); }
    BrushAquarelleHooks* GetBrushAquarelleBlow() override { return GetAquarelleTool(ToolId::AQUARELLE_BLOW); }
    BrushAquarelleHooks* GetBrushAquarelleWet() override { return GetAquarelleTool(ToolId::AQUARELLE_WET); }
    BrushAquarelleHooks* GetBrushAquarelleDry() override { return GetAquarelleTool(ToolId::AQUARELLE_DRY); }

    // The painting core, built once on the painter thread for the first
    // artwork: undo stack, canvas, view, layers, wet paint and tools, the
    // position buffer, the artwork and the 33 ms update timer; then
    // PainterCoreInitialized and PainterArtworkInitialized. Exceptions pass
    // through with recording of undo steps on again; the caller retries at
    // a smaller size.
    void SetupPainterCore();
    void SetupPainterCore(int width, int height, std::function<void()> fill = [] {});
    // The wet-paint controller and the tools with their listeners.
    void SetupPainterCore_Brushes();
    // Any thread: the view, guide and tablet settings read again on the
    // painter thread.
    void PreferencesChanged() override;

    // Accessors.
    ToolManager* GetBrushManager() override { return mArtwork.mpBrushManager.get(); }
    // The tool manager with its engine families; null before the set-up.
    BrushManagerAquarelle* GetBrushManagerAquarelle() const;
    BrushEraser* GetBrushEraser() override { return mArtwork.mpBrushEraser.get(); }
    BrushCorona* GetBrushCorona() override { return mArtwork.mpBrushCorona.get(); }
    QMutex* GetMainLoopMutex() override { return &mLoop.mMainLoopMutex; }
    BrushSimple* GetBrushSimple() override { return mArtwork.mpBrushSimple.get(); }
    BrushTindra* GetBrushTindra() override { return mArtwork.mpBrushTindra.get(); }
    BrushFill* GetBrushFill() override { return mArtwork.mpBrushFill.get(); }
    BrushPickColor* GetBrushPickColor() override { return mArtwork.mpBrushPickColor.get(); }
    ToolTransform* GetToolTransform() override { return mArtwork.mpToolTransform.get(); }
    Palette* GetPalette() override { return mArtwork.mpPalette.get(); }
    // The capture canvas while the brush-icon capture is on.
    Canvas* GetCanvas() override;
    LayerManager* GetLayerManager() override { return mArtwork.mpLayerManager.get(); }
    Viewport* GetViewport() override { return mArtwork.mpViewport.get(); }
    Mouse* GetMouse() override { return &mpStrokeSession->GetMouse(); }
    Mouse const* GetMouseGui() const override { return mCanvasLinks.mpMouseGui; }
    Image* GetTintLayer() override { return mArtwork.mpTintLayer.get(); }
    StatisticsBunch* GetStatistics() override { return mpStatistics.get(); }
    ImageOneFrame* GetImageOneFrame() override { return mArtwork.mpImageOneFrame.get(); }
    Fluid* GetFluid() override { return mArtwork.mpFluid.get(); }
    WacomController* GetWacomController() override { return mArtwork.mpWacomController.get(); }
    TransformOverlay* GetTransformOverlay() override { return mCanvasLinks.mpTransformOverlay; }
    bool IsArtworkInitialized() const override { return mArtworkInitialized; }
    bool IsTransformOverlayVisible() const override { return mTransformOverlayVisible; }
    Actions* GetActions() override { return mArtwork.mpActions.get(); }
    Editor* GetEditor() override { return mCanvasLinks.mpEditor; }
    LayersModel* GetLayersModel() override { return mArtwork.mpLayersModel; }
    void BindLayersModel(LayersModel* model, LayerStackReset* reset) override
    {
        mArtwork.mpLayersModel = model;
        mpLayersReset = reset;
    }
    CoronaFieldEditor* GetCoronaFieldEditor() override { return mCanvasLinks.mpCoronaFieldEditor; }
    // The canvas widget's links, bound as it is made, before the painter
    // thread's first pass; the editors in it are left as they are.
    void BindCanvas(CanvasLinks const& links);
    // The canvas widget's editors, painter thread.
    void BindEditors(Editor* editor, CoronaFieldEditor* coronaEditor);
    CanvasLinks GetCanvasLinks() const { return mCanvasLinks; }
    // The canvas widget, as its transform overlay shows and hides. Any thread.
    void SetTransformOverlayVisible(bool visible) { mTransformOverlayVisible = visible; }
    bool IsRotatingViewport() const { return mRotatingViewport; }
    StrokeSession* GetStrokeSession() const { return mpStrokeSession.get(); }
    float GetRenderTime(bool) { return 0; }

    // The user interface's colour hooks; std::bad_function_call until installed.
    void SetGradient(Gradient const& gradient) override;
    Gradient GetGradient() const override;
    void SetBasicColor(QColor const& colour) override;
    void EmitColorClick(QColor const& colour) override;
    void SelectCurrentLayer() override;

    // Hooks of the pause guard and the keep-state execution.
    std::atomic<bool>* DrawingEnabledFlag() override;
    bool RecordsNewActions() const override;
    void CreateNewActions(bool enable) override;
    void SetStrokeRepaintEnabled(bool enable) override;
    bool IsStrokeRepaintEnabled() const override;
    void CreateActionAfterRepaint(bool create) override { mCreateActionAfterRepaint = create; }
    void SetPaintParamsOldSnap(EditorPathPaintParams const& params) override { mPaintParamsOldSnap = params; }
    void OnParametersChanged() override {}
    bool IsRenderModeEnabled() const override { return mRenderMode; }
    void SetRenderMode(bool enabled) override { mRenderMode = enabled; }
    bool IsBusy() override;

    // Execution on the painter thread, pauses and the GUI hand-over.
    // Exec: at once on the painter thread, else posted with the caller's
    // undo-recording and stroke-repaint state.
    void Exec(std::function<void()> const& function, char const* label) override;
    void ExecBeforeMainLoop(std::function<void()> const& function, bool runNow) override;
    // Any thread. Off the painter thread, returns once no pass runs and none
    // will start; a GUI thread waiting here still parks when asked to.
    void Pause() override;
    void Resume() override;
    // Painter thread: returns once the GUI thread sits parked; nested calls
    // only count. Nothing when the painter runs on the GUI thread.
    void GuiPause() override;
    // Releases the GUI thread after the last matching GuiPause.
    void GuiResume() override;
    // GUI thread, the reaction to GuiPauseSignal: parks until the GUI pause
    // that asked is resumed. Nothing when no GUI pause waits for it.
    void ParkGuiThread();

    // Painter thread: appends the event to the buffer. Any thread.
    void PushToEventsBuffer(EventsBuffer::Event const& event) override;
    // Any thread: the record as an event of its kind, applied by the stroke
    // session when a pass takes it (after the touch copy it asks for).
    void PostPointerRecord(PointerRecord const& record);
    // Consumes pointer and tool events; true when it popped any event
    // beyond the quick ones (see StrokeSession).
    bool ProcessEventsBuffer(bool drainAll);

    // The update timer the core set-up makes: 33 ms, precise, a Qt child of
    // the painter, its ticks handed to Update; the pauses control it. Beside
    // it the wake-up that runs a tick as soon as an event waits for one
    // (StrokeSession::WakeForEvent).
    void CreateUpdateTimer();
    // Before anything on this thread may write the wet sheet's planes: the
    // copy of the last stroke's commit, run on a worker, has read them.
    void WaitForFluidCapture();
    // The frame-rate figure after a pass that came ms after the previous one:
    // 1000 over the average of the last up to 10 such intervals.
    float AddFrameTime(float ms);

    // Closing of the open stroke actions, painter thread.
    void FinishActionBitmap();
    void UpdateActionFluid();

    // The view transform strokes are made with.
    AffineTransformMapper GetViewTransform() const;

    // Pointer input, painter thread (the functions of the canvas widget's
    // events call them).
    // Takes over the pointer state, picks the traced colour, starts a stroke.
    void MousePress(Mouse const& mouse);
    // Starts a stroke by tool and layer and opens its undo action; always
    // announces the click.
    void mousePressEvent();
    void MouseMove(Coord2d<float> position, Mouse::TimePoint when);
    // Ends the stroke of the left button; its action closes in the next pass.
    void MouseRelease(Coord2d<float> position, int button);
    // Drawing enabled from the current layer's lock and visibility.
    void UpdateCanDraw();
    // Gives the brushes their frame and the current bitmap layer's image.
    void UpdateBrushTargets();
    // Switches the brush-icon capture before the next main-loop pass (at
    // once on the painter thread): the capture, the brush targets, drawing
    // allowed, then DrawingBrushIconModeChanged, also when nothing changes.
    void SetIsDrawingBrushIcon(bool drawing) override;
    void SetIsDrawingBrushIcon_Process(bool drawing);
    bool IsDrawingBrushIcon() const override;
    // The Tindra brush's frame of the canvas size, made on first use and
    // handed to the brush; null without a canvas or a Tindra brush.
    ImageOneFrameTindra* PrepareImageOneFrameTindra();
    // Any thread: ends any stroke at once and closes its action.
    void FinishDrawing();
    // The local copy of the wet planes around a press point.
    void PrepareFluidTemp(Coord2d<float> position);
    // Takes the stroke in progress back without recording it.
    void CancelStroke();
    // Any thread: a touch that became a gesture; the queued pointer events
    // go, the stroke stops at once and is taken back.
    void CancelTouchStroke();
    void StartRotatingViewport();
    void EndRotatingViewport();

    // Commands, painter thread.
    // A whole-layer step of the current wet layer (0 the whole sheet, 1 cleared).
    void CreateActionFluid(int kind);
    // A whole-layer step of the current bitmap layer (true: it was cleared).
    void CreateActionBitmap(bool cleared);
    void ActionBitmapEnd() override { CreateActionBitmap(false); }
    void ActionFluidEnd() override { CreateActionFluid(0); }
    void SetIsSaved(bool saved) override;
    void SetIsSavedInArtworkFormat(bool saved);
    // Clears the current layer before the next pass, recording it.
    void ClearCurrentLayerNow();

    // The engine family chosen on the command line, made current with the
    // sheet carried over. Any thread; the switch runs on the painter thread
    // between two passes. A family that cannot be had changes nothing.
    void UseEngineCPP();
    void UseEngineOpenCL();
    void UseEngineSimdMP();
    void UseEngine(AquarelleEngineType::Enum type);
    // Any thread: the canvas and the brush frame follow the sample factor on
    // the painter thread, with the GUI thread parked while they resize; then
    // SampleFactorChanged.
    void SetSampleFactor(float factor);

    // The save images of the artwork (MemoryPool).
    QImage* GetQImageSave();
    QImage* GetQImageSaveWithSafeBoundary();

    // A fresh artwork of width x height pixels, painter thread: the undo
    // stack cleared, every size-dependent object resized, the layers rebuilt
    // around fill (all removed first unless keepLayers), one white wet layer
    // added when none is left, PainterArtworkInitialized once the core is
    // set up. Marked saved only when it succeeded; when a step throws, a
    // valid fallback artwork (one current white wet layer at the wet
    // engine's size) is left, not marked saved, and the exception goes on.
    virtual void SetupNewArtwork(float width, float height, std::function<void()> fill, bool keepLayers);
    // The fallback after a failed SetupNewArtwork; never throws.
    void RecoverArtwork();

    // Pointer recording and replay (the stroke session's), painter thread:
    // the start of a replay and the per-pass step (see the slots).
    void ReplayMouse_Process(QString const& file);
    void ReplayMouseStep();
    // The view transform as recordings keep it.
    AffineTransformParams GetViewTransformParams() const;

    // LayerManagerHost: canvas, flushing, memory, new layer kinds.
    void FlushDataToLayer() override { DryFluidToActiveLayer(); }
    bool FreeMemory() override;
    LayerBitmap* CreateLayerOfType(LayerType::Enum type, int width, int height, int id) override;

    // The brush, fluid and compositing step of one pass.
    virtual void UpdateBrushStep() = 0;

    // Members, in the order they are built: the loop, the artwork, then
    // the painter's own.
    PainterLoop mLoop;
    PainterArtwork mArtwork;
    std::function<Gradient()> mGetGradientFunc;
    std::function<void(Gradient const&)> mSetGradientFunc;
    std::function<void(QColor const&)> mSetBasicColorFunc;
    std::function<void()> mSelectCurrentLayerFunc;
    // The animation's sample factor: stores the value and runs its change
    // listeners. Nothing is stored while none is installed.
    std::function<void(float)> mSampleFactorFunc;
    bool mRepaintWholeCanvas = false;
    // Set on the painter thread, read by the window's title and close question.
    std::atomic<bool> mIsSaved{true};
    std::atomic<bool> mIsSavedInArtworkFormat{true};
    std::atomic<bool> mArtworkInitialized{false};
    std::unique_ptr<StatisticsBunch> mpStatistics;

private:
    // Given by the canvas widget (BindCanvas, BindEditors).
    CanvasLinks mCanvasLinks;
    // Written by the canvas widget as its transform overlay shows and hides.
    std::atomic<bool> mTransformOverlayVisible{false};

public:
    // Called on the painter's thread as it ends, before the painter is
    // deleted (on another thread): a timer can be stopped only on its own
    // thread, and the Corona painting thread calls the painter's virtual
    // methods, so it must be gone before the destructors begin.
    void StopOnItsThread();

private:
    void RetargetBrushes();

public:

public slots:
    void StartPeriodicUpdate();
    void StopPeriodicUpdate();
    void MainLoop();
    void OnPaletteChanged() {}
    void SetCanDraw(bool enabled);
    void CopyPaintParametersToEditorPath() {}
    // The pre-stroke snapshot of the current layer taken again, whole or
    // over a box (engine cells for a wet layer, pixels for a bitmap one).
    void UpdateOldSnapPix();
    void UpdateOldSnapPix(BoundingBox<int> box);
    void Undo();
    void Redo();
    // View and preference commands (painter_view_commands.cpp).
    void StartMovingViewport();
    void EndMovingViewport();
    void ZoomIn();
    void ZoomOut();
    void Zoom100();
    void SwitchRepaintingWholeCanvas();
    void SwitchDrawStrings();
    void ReinitStrings();
    // Recording: the first call starts, the next one stops and saves to file.
    void RecordMouse(QString file);
    void RecordMouse();
    // Replays the file from the next main-loop pass on.
    void ReplayMouse(QString file);
    void ReplayMouse();
    void UpdatePreviousFluidAction();
    // Dries the wet sheet and stores it into the current wet layer.
    void DryFluidToActiveLayer();
    void ClearCurrentLayer();
    void RepaintAllEditableLayers();
    // The stroke of an editable layer belongs to this thread: other threads
    // ask for an edit, which runs here later (nothing for another layer).
    void EditPath(int layerId, std::function<void(EditorPath&)> const& edit);
    // Posted; re-rendering one stroke belongs to the stroke editor.
    void RepaintEditorTindraStroke(bool createAction = true, EditorPath* path = nullptr, int layerId = -1);
    bool IsEnabledColorTracing() const { return mColorTracingEnabled; }
    void SetEnabledColorTracing(bool enabled) { mColorTracingEnabled = enabled; }

protected slots:
    // One tick of the update timer.
    void Update();
    // Waits at most 2000 ms for the global thread pool.
    void OnAboutToQuit();
    void StrokeRepaintThreadStarted() {}
    void StrokeRepaintThreadProgress(int, int, int, bool) {}
    void StrokeRepaintThreadFinished(bool, bool, bool) {}

protected:
    // Starts a stroke of the current tool; emits DrawingStarted when it did.
    bool StartStroke() override;
    // Records seconds under the name, with "_d" while the brush draws.
    void Record(char const* name, Clock::time_point since);

    LayerStackReset* mpLayersReset = nullptr;
    EditorPathPaintParams mPaintParamsOldSnap;
    std::atomic<int> mStrokeRepaintDisableCount{0};
    bool mCreateActionAfterRepaint = true;
    std::atomic<bool> mColorTracingEnabled{false};
    bool mRenderMode = true;
    std::atomic<bool> mRotatingViewport{false};
    // The Corona painting thread, started by the main loop when the first
    // Corona layer asks; the destructor stops it before anything else goes.
    std::unique_ptr<CoronaRepaintDriver> mpCoronaRepaint;
    // The stroke in progress and its undo actions; declared last, so it
    // goes before the owners it reads.
    std::unique_ptr<StrokeSession> const mpStrokeSession;

private:
    // StrokeHost: what the stroke session asks of the painter.
    void AnnounceClick() override;
    bool AskBeforeSecondStroke(Layer* layer) override;
    bool EditorHasPath() const override;
    bool IsColorTracingEnabled() const override { return mColorTracingEnabled; }
    void UseTracedColor(ColorA8 color) override;
    std::vector<ColorA8> FillColors() const override;
    bool DrainsEventsAtPassStart() const override;
    void BeforeQueuedBrushStep() override;
    AffineTransformParams RecordedViewTransform() const override { return GetViewTransformParams(); }
    void MakeCanvasForReplay(int width, int height) override;
    void ReplayEnded(bool finished) override;
    void WakePass() override;
    void FluidCommitted(Clock::time_point since) override;
};
