#pragma once

#include <QObject>
#include <memory>

#include "fluid/fluid_action_type.h"
#include "parameters/bounding_box.h"

class Actions;
class ActionBrushStrokeFluid;
class ActionBrushStrokeFluidTemp;
class Fluid;
class FluidEngine;
class LayerFluid;
class LayerManager;

// The painter's side of the fluid undo, in the order the painter drives it:
// the pending stroke action from the press to its commit after the stroke,
// the whole-sheet and wholesale actions, the snapshot refreshes after every
// committed step, and the local copy taken at a touch press and written back
// when that stroke is cancelled. The painter owns one and calls it on its
// thread; it answers the controller's ActionFluidEnd itself.
class FluidUndoRecorder : public QObject
{
public:
    FluidUndoRecorder(Actions* actions, LayerManager* manager, Fluid* fluid);
    ~FluidUndoRecorder() override;

    // Set-up: the snapshot to the engine's grid, all planes zero.
    void ResizeSnapshot();
    // The snapshot refreshed from the engine over the whole grid, or over the
    // box and the engine's changed box; only while a wet layer is current.
    void UpdateOldSnapPix();
    void UpdateOldSnapPix(BoundingBox<int> const& box);

    // A pointer press: commits a stroke still pending and, on a wet layer,
    // starts the pending action of the new stroke. touch says whether the
    // press came with a local copy (TakeTouchCopy just before).
    void StartStroke(bool touch);
    // Every main-loop pass after the brush step: grows the pending action by
    // the engine's processing box and commits it once the brush has stopped.
    void AfterBrushStep(bool brushDrawing);
    // A whole-sheet or wholesale change of the current wet layer as one step.
    void CreateActionFluid(FluidActionType::Enum type);
    // Widens the current undo step to what the water did since.
    void UpdatePreviousFluidAction();
    // Another engine was installed in the fluid (it took over the sheet's
    // state from previous, which is still alive). A stroke still pending
    // is committed in previous's grid, where its box and the snapshot are;
    // the snapshot then takes the whole new grid, and the local copy, whose
    // stroke that was, is made stale. Steps recorded before are converted
    // when they are undone.
    void EngineSwitched(FluidEngine& previous);

    // The local copy around a touch point (canvas pixels), for the stroke
    // that this press starts.
    void TakeTouchCopy(float x, float y);
    // Takes the cancelled stroke back with its local copy and drops its
    // pending action. False, keeping the action pending, when there is no
    // copy for this stroke or it could not be written back.
    bool CancelStroke();

    // Returns once the copy of the last commit (run on a worker) has read
    // the engine: the painter calls it before anything writes the engine's
    // planes. At once when no copy runs. True when it had to wait.
    bool WaitForCapture() const;

    ActionBrushStrokeFluid* GetPendingAction() const { return mpPending.get(); }
    ActionBrushStrokeFluidTemp* GetTouchCopy() const { return mpTouchCopy.get(); }

    // The local copy's size in cells and its reach around the touch point.
    static constexpr int kTouchCopySize = 401;
    static constexpr int kTouchCopyReach = 200;

private:
    LayerFluid* CurrentWetLayer() const;
    // Commits the pending action recorded in engine's grid.
    void CommitPending(FluidEngine& engine);

    Actions* mpActions;
    LayerManager* mpLayerManager;
    Fluid* mpFluid;
    std::unique_ptr<ActionBrushStrokeFluid> mpPending;
    std::unique_ptr<ActionBrushStrokeFluidTemp> mpTouchCopy;
    // Strokes started so far, and the stroke the local copy was taken for.
    unsigned mStroke = 0;
    unsigned mTouchCopyStroke = 0;
};
