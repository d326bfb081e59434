#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/stroke/pointer_record.h"
#include "common/painter/stroke/pointer_replay.h"
#include "common/painter/tools/mouse.h"
#include "common/painter/tools/stroke_state.h"
#include "common/painter/tools/tool.h"
#include "debug/events_buffer.h"
#include "parameters/bounding_box.h"
#include "parameters/color_a.h"
#include "parameters/coord2d.h"

class ActionBrushStrokeBitmap;
class Actions;
class Canvas;
class Fluid;
class FluidUndoRecorder;
class Layer;
class LayerManager;
class ToolManager;
class WacomController;

// What a stroke needs of its owner beyond the tools, layers, wet paint, undo
// stack and canvas. Painter thread, unless said otherwise.
class StrokeHost
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~StrokeHost() = default;

    // The brush-icon capture takes the strokes, without undo.
    virtual bool IsDrawingBrushIcon() const = 0;
    // Starts a stroke of the current tool in the stroke's view and
    // announces it; true when it started.
    virtual bool StartStroke() = 0;
    // Announces a press, taken or not.
    virtual void AnnounceClick() = 0;
    // A vector layer's second stroke: true when the press went to the
    // question instead.
    virtual bool AskBeforeSecondStroke(Layer* layer) = 0;
    virtual bool EditorHasPath() const = 0;
    // Any thread.
    virtual bool IsColorTracingEnabled() const = 0;
    // The colour picked by tracing becomes the basic colour.
    virtual void UseTracedColor(ColorA8 color) = 0;
    // The colours a fill stroke is recorded with.
    virtual std::vector<ColorA8> FillColors() const = 0;
    // The transform overlay takes the pointer events at a pass's start, not
    // one per brush step.
    virtual bool DrainsEventsAtPassStart() const = 0;
    // The pointer state a brush step is about to use, for the position
    // buffer.
    virtual void BeforeQueuedBrushStep() = 0;
    // The view transform as recordings keep it.
    virtual AffineTransformParams RecordedViewTransform() const = 0;
    // A fresh artwork of the size for a replay; throws when it cannot be had.
    virtual void MakeCanvasForReplay(int width, int height) = 0;
    // A replay ended (finished: it ran to its end rather than failing to
    // start).
    virtual void ReplayEnded(bool finished) = 0;
    // Runs a pass at once, unless one is due or the passes are stopped.
    virtual void WakePass() = 0;
    // A wet stroke was committed, its commit started at since.
    virtual void FluidCommitted(Clock::time_point since) = 0;
};

// The stroke in progress on the painter thread and the undo actions it
// opens: the bitmap stroke action, the fluid recorder with its pending
// stroke, their closing after a brush step or at a cancel, and the
// pre-stroke snapshot of the current layer. Owned by the painter and used
// only on its thread.
//
// It reads the painter's tools, layers, wet paint, canvas and tablet through
// their owners at each use: the core set-up (and a test's rig) replaces them
// after the session is made. It owns the pointer state the brushes read and
// the buffer of pointer and tool events any thread queues for it.
class StrokeSession
{
public:
    using Clock = std::chrono::steady_clock;

    StrokeSession(std::unique_ptr<ToolManager> const& tools, std::unique_ptr<LayerManager> const& layers,
                  std::unique_ptr<Fluid> const& fluid, Actions& actions, std::unique_ptr<Canvas> const& canvas,
                  std::unique_ptr<WacomController> const& wacom, StrokeHost& host);
    ~StrokeSession();

    StrokeSession(StrokeSession const&) = delete;
    StrokeSession& operator=(StrokeSession const&) = delete;

    // The painter thread's pointer state, which the brushes read.
    Mouse& GetMouse() { return mMouse; }
    Mouse const& GetMouse() const { return mMouse; }
    // Any thread may queue events; the painter thread takes them.
    EventsBuffer& GetEventsBuffer() { return mEvents; }

    // Whether the tool manager's active brush is drawing.
    bool IsBrushDrawing() const;
    ToolId::Enum CurrentToolId() const;

    // The recorder of the fluid stroke actions, the whole-sheet steps and
    // the press copy; null before the core set-up made one.
    FluidUndoRecorder* GetFluidUndoRecorder() const { return mpFluidUndoRecorder.get(); }
    // A new recorder over the current undo stack, layers and wet paint,
    // in place of the old one (dropped with its pending stroke).
    FluidUndoRecorder* MakeFluidUndoRecorder();
    // A fluid stroke waits in the recorder for its commit.
    bool HasPendingFluidStroke() const;
    void DropFluidUndoRecorder();

    // The open bitmap stroke action; null when none is open.
    ActionBrushStrokeBitmap* GetActionBitmap() const { return mpActionBrushStrokeBitmap.get(); }
    // Opens the action; one still open (for a layer that was left) goes
    // unrecorded.
    void OpenActionBitmap(std::unique_ptr<ActionBrushStrokeBitmap> action);
    // Drops the open action unrecorded.
    void DropActionBitmap();

    // After a brush step: the open bitmap action takes the step's box and
    // closes once the brush stopped on a bitmap layer. True when it closed.
    bool CloseActionBitmapAfterStep();
    // Closes the open bitmap action into the undo stack.
    void FinishActionBitmap();
    // The pending fluid stroke after a brush step: kept while the stroke or
    // the press goes on, else committed. True when a wet stroke was
    // committed now, with committedSince the start of its commit.
    bool UpdateActionFluid(Clock::time_point& committedSince);
    // Whether a commit now would first step the paused sheet once more
    // (the acrylic brush).
    bool FluidCommitStepsTheSheet() const;
    // The pre-stroke snapshot of the current layer taken again, whole or
    // over a box (engine cells for a wet layer, pixels for a bitmap one).
    void UpdateOldSnapPix();
    void UpdateOldSnapPix(BoundingBox<int> box);
    // Takes the stroke in progress back without recording it.
    void CancelStroke();
    // A touch that became a gesture: the queued pointer events go, the
    // stroke stops at once and is taken back.
    void CancelTouchStroke();
    // Colour tracing at a press: the referential bitmap layer's colour
    // under the position on the canvas, when it is not all but clear.
    std::optional<ColorA8> TracedColor(Coord2d<float> position) const;

    // The canvas widget's pointer sequence; cleared when drawing is
    // finished at once.
    bool IsPointerPressed() const { return mPointerPressed; }
    void SetPointerPressed(bool pressed) { mPointerPressed = pressed; }

    // The state the current stroke's brush steps with; made afresh by each
    // stroke's start.
    StrokeState const& GetStrokeState() const { return mStrokeState; }

    // Pointer recording and replay.
    PointerReplay& GetReplay() { return mReplay; }
    PointerReplay const& GetReplay() const { return mReplay; }
    // The first call starts recording, the next one stops and saves to file.
    void RecordPointer(QString const& file);
    // Replays file from this pass on (the first sample in this pass's
    // replay step), over a canvas made the recording's size.
    void StartReplay(QString const& file);
    // A pass's replay step, then its record step.
    void ReplayStep();
    void RecordStep() { mReplay.RecordStep(mMouse); }

    // Pointer input. Takes over the pointer state, picks the traced colour,
    // starts a stroke.
    void Press(Mouse const& mouse);
    // Starts a stroke by tool and layer and opens its undo action; always
    // announces the click.
    void PressEvent();
    void Move(Coord2d<float> position, Mouse::TimePoint when);
    // Ends the stroke of the left button; its action closes in the next pass.
    void Release(Coord2d<float> position, int button);
    // The pointer step of the record, then its pen data.
    void ApplyPointerRecord(PointerRecord const& record);
    // Ends any stroke at once and closes its action.
    void FinishDrawing();
    // The local copy of the wet planes around a press point.
    void PrepareFluidTemp(Coord2d<float> position);
    // The pending fluid stroke after a brush step, its commit announced.
    void UpdateAndAnnounceActionFluid();

    // Consumes pointer and tool events; true when it popped any event
    // beyond the quick ones (tablet data, tool selections, moves while no
    // brush draws).
    bool ProcessEventsBuffer(bool drainAll);
    // After an event of the kind was queued: a drawing brush steps only on
    // pointer events and a press starts a stroke, so an event that is not
    // taken on the side runs a pass at once, not at the next timer tick.
    void WakeForEvent(EventKind kind);
    // Within a brush step: the pointer events queued behind the pass, each
    // with the brush step of its own it would have had in a pass of its
    // own, so a slow pass leaves no backlog and the stroke is the same; the
    // fluid and the layers then follow once for all of them.
    void TakeQueuedBrushSteps(AffineTransformMapper const& view);
    // True while a pass due now is better left to the press or release
    // posted to this thread (see Painter::PushToEventsBuffer).
    bool WaitsForPostedStrokeEvent();
    // Asked by a full fluid step before it draws: a press is on its way, so
    // the picture waits until the press's own paint has been shown.
    bool HoldsFluidPicture() const;
    // A press or release posted and not landed, for no longer than passes
    // wait for one.
    bool StrokeEventOnItsWay() const;
    // Draws and composites what a held step left undrawn, unless a press is
    // still to be taken first.
    void CatchUpFluidPicture();
    // Any thread: a press or release was posted to the painter thread, and
    // it landed in the buffer (or was dropped).
    void StrokeEventPosted() { ++mStrokeEventsPosted; }
    void StrokeEventLanded() { --mStrokeEventsPosted; }

private:
    // Hands the active brush this session's stroke state, then starts its
    // stroke through the host.
    bool StartStroke();

    std::unique_ptr<ToolManager> const& mTools;
    std::unique_ptr<LayerManager> const& mLayers;
    std::unique_ptr<Fluid> const& mFluid;
    Actions& mActions;
    std::unique_ptr<Canvas> const& mCanvas;
    std::unique_ptr<WacomController> const& mWacom;
    StrokeHost& mHost;
    Mouse mMouse;
    EventsBuffer mEvents;
    PointerReplay mReplay;

    // The open stroke actions; dropping one deletes it.
    std::unique_ptr<ActionBrushStrokeBitmap> mpActionBrushStrokeBitmap;
    std::unique_ptr<FluidUndoRecorder> mpFluidUndoRecorder;
    std::atomic<bool> mPointerPressed{false};
    StrokeState mStrokeState;

    static constexpr std::chrono::milliseconds kPostedEventWait{200};
    // A local copy of the wet planes was taken for the press coming next.
    bool mTouchCopyTaken = false;
    // A release at the front of a drained event buffer was held back once.
    bool mReleaseHeldBack = false;
    // Presses and releases posted to this thread and not yet in the events
    // buffer, and since when passes have waited for them.
    std::atomic<int> mStrokeEventsPosted{0};
    Clock::time_point mWaitedForPostedSince{};
    bool mWaitingForPosted = false;
};
