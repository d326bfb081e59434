#include "common/painter/stroke_session.h"

#include <algorithm>
#include <stdexcept>

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/tool_manager.h"
#include "fluid/fluid.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/actions.h"
#include "undo/fluid_undo_recorder.h"

StrokeSession::StrokeSession(std::unique_ptr<ToolManager> const& tools, std::unique_ptr<LayerManager> const& layers,
                             std::unique_ptr<Fluid> const& fluid, Actions& actions,
                             std::unique_ptr<Canvas> const& canvas)
    : mTools(tools)
    , mLayers(layers)
    , mFluid(fluid)
    , mActions(actions)
    , mCanvas(canvas)
{
}

StrokeSession::~StrokeSession() = default;

bool StrokeSession::IsBrushDrawing() const
{
    Brush* const brush = mTools ? mTools->mpActiveBrush.load() : nullptr;
    return brush && brush->IsDrawing();
}

ToolId::Enum StrokeSession::CurrentToolId() const { return mTools ? mTools->mActiveId.load() : ToolId::NONE; }

FluidUndoRecorder* StrokeSession::MakeFluidUndoRecorder()
{
    mpFluidUndoRecorder = std::make_unique<FluidUndoRecorder>(&mActions, mLayers.get(), mFluid.get());
    return mpFluidUndoRecorder.get();
}

bool StrokeSession::HasPendingFluidStroke() const
{
    return mpFluidUndoRecorder && mpFluidUndoRecorder->GetPendingAction();
}

void StrokeSession::DropFluidUndoRecorder() { mpFluidUndoRecorder.reset(); }

void StrokeSession::OpenActionBitmap(std::unique_ptr<ActionBrushStrokeBitmap> action)
{
    mpActionBrushStrokeBitmap = std::move(action);
}

void StrokeSession::DropActionBitmap() { mpActionBrushStrokeBitmap.reset(); }

bool StrokeSession::CloseActionBitmapAfterStep()
{
    if (!mpActionBrushStrokeBitmap || !mLayers)
        return false;
    mpActionBrushStrokeBitmap->AddBBox(mLayers->GetUpdateBox());
    Layer* const layer = mLayers->GetCurrentLayer();
    if (IsBrushDrawing() || !layer || layer->GetType() != LayerType::BITMAP)
        return false;
    FinishActionBitmap();
    return true;
}

void StrokeSession::FinishActionBitmap()
{
    std::unique_ptr<ActionBrushStrokeBitmap> action = std::move(mpActionBrushStrokeBitmap);
    if (!action)
        return;
    try {
        action->Finish();
    } catch (std::exception const&) {
        // Without its "before" state no step behind it could be undone
        // either; the action goes with the history.
        action.reset();
        mActions.Clear();
    }
    if (action)
        mActions.Add(action.release());
    UpdateOldSnapPix();
}

void StrokeSession::UpdateOldSnapPix()
{
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    if (layer->GetType() == LayerType::FLUID) {
        if (mpFluidUndoRecorder)
            mpFluidUndoRecorder->UpdateOldSnapPix();
    } else if (layer->GetType() == LayerType::BITMAP) {
        if (auto* const bitmap = dynamic_cast<LayerBitmap*>(layer))
            Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance().CopyFrom(bitmap->mpImage);
    }
}

void StrokeSession::UpdateOldSnapPix(BoundingBox<int> box)
{
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    if (layer->GetType() == LayerType::FLUID) {
        if (mpFluidUndoRecorder)
            mpFluidUndoRecorder->UpdateOldSnapPix(box);
    } else if (layer->GetType() == LayerType::BITMAP) {
        if (auto* const bitmap = dynamic_cast<LayerBitmap*>(layer))
            Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance().CopyBBoxFrom(bitmap->mpImage, box);
    }
}

bool StrokeSession::FluidCommitStepsTheSheet() const
{
    if (!mpFluidUndoRecorder || !mpFluidUndoRecorder->GetPendingAction() || IsBrushDrawing() || mPointerPressed)
        return false;
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    return layer && layer->GetType() == LayerType::FLUID && CurrentToolId() == ToolId::AQUARELLE_PAINT_ACRYLIC
           && mFluid && mFluid->GetFluidParameters()->GetBool(FluidParameterIds::mPaused)->mValue;
}

bool StrokeSession::UpdateActionFluid(Clock::time_point& committedSince)
{
    if (!mpFluidUndoRecorder || !mpFluidUndoRecorder->GetPendingAction())
        return false;
    bool const waiting = IsBrushDrawing() || mPointerPressed;
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    bool const wet = layer && layer->GetType() == LayerType::FLUID;
    if (FluidCommitStepsTheSheet())
        mFluid->Update(1);
    committedSince = Clock::now();
    mpFluidUndoRecorder->AfterBrushStep(waiting);
    return !waiting && wet && !mpFluidUndoRecorder->GetPendingAction();
}

std::optional<ColorA8> StrokeSession::TracedColor(Coord2d<float> position) const
{
    if (!mLayers || !mCanvas)
        return std::nullopt;
    Layer* const referential = mLayers->GetReferentialLayer();
    auto* const bitmap = dynamic_cast<LayerBitmap*>(referential);
    int const x = int(position.x), y = int(position.y);
    Image const* const image = mCanvas->GetImageConst();
    if (bitmap && referential->GetType() == LayerType::BITMAP && image && x >= 0 && y >= 0 && x < image->mWidth
        && y < image->mCount / std::max(1, image->mWidth)) {
        ColorA8 const c = bitmap->GetTracingColor(x, y);
        if (c.a > 5)
            return c;
    }
    return std::nullopt;
}

void StrokeSession::CancelStroke()
{
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    if (mpActionBrushStrokeBitmap && layer) {
        mpActionBrushStrokeBitmap->AddBBox(mLayers->GetUpdateBox());
        if (!IsBrushDrawing() && layer->GetType() == LayerType::BITMAP) {
            std::unique_ptr<ActionBrushStrokeBitmap> action = std::move(mpActionBrushStrokeBitmap);
            try {
                action->Finish();
                action->Undo();
            } catch (std::exception const&) {
                // Dropped silently; the snapshot is taken again below.
            }
            UpdateOldSnapPix();
        }
    }
    if (layer && layer->GetType() == LayerType::FLUID && mpFluidUndoRecorder)
        mpFluidUndoRecorder->CancelStroke();
}
