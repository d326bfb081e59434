#include "undo/fluid_undo_recorder.h"

#include <algorithm>
#include <stdexcept>

#include "common/painter/layers/layer_manager.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/layer_fluid.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_fluid.h"
#include "undo/action_brush_stroke_fluid_temp.h"
#include "undo/actions.h"

namespace {

ActionBrushStrokeFluid_Snapshot& snapshot()
{
    return Singleton<ActionBrushStrokeFluid_Snapshot>::GetInstance();
}

} // namespace

FluidUndoRecorder::FluidUndoRecorder(Actions* actions, LayerManager* manager, Fluid* fluid)
    : mpActions(actions), mpLayerManager(manager), mpFluid(fluid)
{
    if (fluid)
        connect(fluid, &Fluid::ActionFluidEnd, this, [this](FluidActionType::Enum type) { CreateActionFluid(type); });
}

FluidUndoRecorder::~FluidUndoRecorder()
{
    // The engine may go next.
    WaitForCapture();
}

bool FluidUndoRecorder::WaitForCapture() const
{
    return snapshot().WaitForCapture();
}

LayerFluid* FluidUndoRecorder::CurrentWetLayer() const
{
    return mpLayerManager ? dynamic_cast<LayerFluid*>(mpLayerManager->GetCurrentLayer()) : nullptr;
}

void FluidUndoRecorder::ResizeSnapshot()
{
    FluidEngine* const engine = mpFluid ? mpFluid->GetEngine() : nullptr;
    if (engine)
        snapshot().Resize(engine->GetStride(), engine->GetRows());
}

void FluidUndoRecorder::UpdateOldSnapPix()
{
    FluidEngine* const engine = mpFluid ? mpFluid->GetEngine() : nullptr;
    if (engine && CurrentWetLayer())
        snapshot().CopyAllFrom(engine);
}

void FluidUndoRecorder::UpdateOldSnapPix(BoundingBox<int> const& box)
{
    FluidEngine* const engine = mpFluid ? mpFluid->GetEngine() : nullptr;
    if (engine && CurrentWetLayer())
        snapshot().CopyBBoxFrom(engine, box);
}

void FluidUndoRecorder::StartStroke(bool touch)
{
    // The stroke's first dab writes the engine.
    WaitForCapture();
    FluidEngine* const engine = mpFluid ? mpFluid->GetEngine() : nullptr;
    if (mpPending && engine && CurrentWetLayer())
        CommitPending(*engine);
    ++mStroke;
    // A copy taken for another press would take back newer paint.
    if (!touch && mpTouchCopy)
        mpTouchCopy->Invalidate();
    LayerFluid* const layer = CurrentWetLayer();
    if (!layer)
        return;
    mpPending = std::make_unique<ActionBrushStrokeFluid>(layer->GetId(), mpLayerManager, mpFluid,
                                                         ActionBrushStrokeFluid::STROKE);
}

void FluidUndoRecorder::AfterBrushStep(bool brushDrawing)
{
    if (!mpPending)
        return;
    FluidEngine* const engine = mpFluid ? mpFluid->GetEngine() : nullptr;
    if (!engine)
        return;
    mpPending->AddBBox(engine->mProcessBBox);
    // Paint of steps that only rendered has not reached the processing box yet.
    mpPending->AddBBox(engine->GetUnsimulatedBBox());
    if (!brushDrawing && CurrentWetLayer())
        CommitPending(*engine);
}

void FluidUndoRecorder::CommitPending(FluidEngine& engine)
{
    std::unique_ptr<ActionBrushStrokeFluid> action = std::move(mpPending);
    try {
        // The snapshot is refreshed with it: the commit's one pass over the planes.
        action->Commit(engine);
    } catch (std::exception const&) {
        // Without its "before" state no later step could be undone either.
        if (mpActions)
            mpActions->Clear();
        return;
    }
    if (mpActions)
        mpActions->Add(std::move(action));
}

void FluidUndoRecorder::EngineSwitched(FluidEngine& previous)
{
    WaitForCapture();
    if (mpPending && CurrentWetLayer())
        CommitPending(previous);
    mpPending.reset();
    // Writing it back now would take back a committed step behind the undo
    // stack's back.
    if (mpTouchCopy)
        mpTouchCopy->Invalidate();
    if (FluidEngine* const engine = mpFluid ? mpFluid->GetEngine() : nullptr)
        snapshot().CopyAllFrom(engine);
}

void FluidUndoRecorder::CreateActionFluid(FluidActionType::Enum type)
{
    FluidEngine* const engine = mpFluid ? mpFluid->GetEngine() : nullptr;
    LayerFluid* const layer = CurrentWetLayer();
    if (!engine || !layer || (mpActions && !mpActions->CanCreateNewActions()))
        return;
    auto action = std::make_unique<ActionBrushStrokeFluid>(layer->GetId(), mpLayerManager, mpFluid, type);
    action->AddBBox(engine->GetBBox());
    try {
        action->Commit(*engine);
    } catch (std::exception const&) {
        if (mpActions)
            mpActions->Clear();
        return;
    }
    if (mpActions)
        mpActions->Add(std::move(action));
    // The rest of the grid too, as a whole-sheet change asks.
    UpdateOldSnapPix();
}

void FluidUndoRecorder::UpdatePreviousFluidAction()
{
    LayerFluid* const layer = CurrentWetLayer();
    if (!layer || !mpActions)
        return;
    auto* const action = dynamic_cast<ActionBrushStrokeFluid*>(mpActions->GetCurrentAction());
    if (action && action->GetLayerId() == layer->GetId())
        action->ExtendToChangedBBox();
}

void FluidUndoRecorder::TakeTouchCopy(float x, float y)
{
    FluidEngine* const engine = mpFluid ? mpFluid->GetEngine() : nullptr;
    LayerFluid* const layer = CurrentWetLayer();
    if (!engine || !layer)
        return;
    if (!mpTouchCopy)
        mpTouchCopy = std::make_unique<ActionBrushStrokeFluidTemp>(mpLayerManager, mpFluid, kTouchCopySize,
                                                                   kTouchCopySize);
    float const reach = float(kTouchCopyReach);
    BoundingBox<int> const box(std::max(0, int(double(x - reach) + 0.5)), std::max(0, int(double(y - reach) + 0.5)),
                               std::min(engine->GetStride() - 1, int(double(x + reach) + 0.5)),
                               std::min(engine->GetRows() - 1, int(double(y + reach) + 0.5)));
    mpTouchCopy->SetBBox(box);
    mpTouchCopy->CopyLayer(engine, layer->GetId());
    mTouchCopyStroke = mStroke + 1;
}

bool FluidUndoRecorder::CancelStroke()
{
    WaitForCapture();
    if (!mpTouchCopy || !CurrentWetLayer())
        return false;
    // Only the copy taken for the stroke being cancelled, while it is still pending.
    if (!mpPending || mTouchCopyStroke != mStroke) {
        mpTouchCopy->Invalidate();
        return false;
    }
    if (!mpTouchCopy->RestoreLayer())
        return false;
    mpPending.reset();
    return true;
}
