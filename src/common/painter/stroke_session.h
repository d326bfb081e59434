#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "common/painter/tools/tool.h"
#include "parameters/bounding_box.h"
#include "parameters/color_a.h"
#include "parameters/coord2d.h"

class ActionBrushStrokeBitmap;
class Actions;
class Canvas;
class Fluid;
class FluidUndoRecorder;
class LayerManager;
class ToolManager;

// The stroke in progress on the painter thread and the undo actions it
// opens: the bitmap stroke action, the fluid recorder with its pending
// stroke, their closing after a brush step or at a cancel, and the
// pre-stroke snapshot of the current layer. Owned by the painter and used
// only on its thread.
//
// It reads the painter's tools, layers, wet paint and canvas through their
// owners at each use: the core set-up (and a test's rig) replaces them
// after the session is made.
class StrokeSession
{
public:
    using Clock = std::chrono::steady_clock;

    StrokeSession(std::unique_ptr<ToolManager> const& tools, std::unique_ptr<LayerManager> const& layers,
                  std::unique_ptr<Fluid> const& fluid, Actions& actions, std::unique_ptr<Canvas> const& canvas);
    ~StrokeSession();

    StrokeSession(StrokeSession const&) = delete;
    StrokeSession& operator=(StrokeSession const&) = delete;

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
    // Colour tracing at a press: the referential bitmap layer's colour
    // under the position on the canvas, when it is not all but clear.
    std::optional<ColorA8> TracedColor(Coord2d<float> position) const;

    // The canvas widget's pointer sequence; cleared when drawing is
    // finished at once.
    bool IsPointerPressed() const { return mPointerPressed; }
    void SetPointerPressed(bool pressed) { mPointerPressed = pressed; }

private:
    std::unique_ptr<ToolManager> const& mTools;
    std::unique_ptr<LayerManager> const& mLayers;
    std::unique_ptr<Fluid> const& mFluid;
    Actions& mActions;
    std::unique_ptr<Canvas> const& mCanvas;

    // The open stroke actions; dropping one deletes it.
    std::unique_ptr<ActionBrushStrokeBitmap> mpActionBrushStrokeBitmap;
    std::unique_ptr<FluidUndoRecorder> mpFluidUndoRecorder;
    std::atomic<bool> mPointerPressed{false};
};
