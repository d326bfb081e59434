#include "common/painter/painter.h"

#include <QCoreApplication>

#include "common/painter/editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/memory_pool.h"
#include "common/painter/new_brush_icon_capture.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/tool_manager.h"
#include "fluid/fluid_engine.h"
#include "fluid/layer_fluid.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/action_brush_stroke_fluid.h"
#include "undo/fluid_undo_recorder.h"
#include "parameters/owning_thread.h"

namespace {

// The layer an undone or redone action changed, or -1.
int changed_layer_of(Action* action)
{
    if (auto* const bitmap = dynamic_cast<ActionBrushStrokeBitmap*>(action))
        return bitmap->mLayerId;
    if (auto* const fluid = dynamic_cast<ActionBrushStrokeFluid*>(action))
        return fluid->GetLayerId();
    return -1;
}

} // namespace

void Painter::Undo()
{
    FinishDrawing();
    Actions_CreateNewActions_ScopedGuard guard(mArtwork.mpActions.get());
    if (!mArtwork.mpActions->CanUndo())
        return;
    int const id = changed_layer_of(mArtwork.mpActions->Undo());
    if (id >= 0)
        emit LayerChanged(id);
}

void Painter::Redo()
{
    FinishDrawing();
    Actions_CreateNewActions_ScopedGuard guard(mArtwork.mpActions.get());
    if (!mArtwork.mpActions->CanRedo())
        return;
    int const id = changed_layer_of(mArtwork.mpActions->Redo());
    if (id >= 0)
        emit LayerChanged(id);
}

void Painter::CreateActionFluid(int kind)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::CreateActionFluid");
    // The recorder checks recording and the layer, and drops a step it
    // cannot encode together with the history.
    if (mpStrokeSession->GetFluidUndoRecorder())
        mpStrokeSession->GetFluidUndoRecorder()->CreateActionFluid(FluidActionType::Enum(kind));
}

void Painter::CreateActionBitmap(bool cleared)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::CreateActionBitmap");
    if (!mArtwork.mpActions->CanCreateNewActions())
        return;
    // Only a plain bitmap layer has its "before" pixels in the snapshot; any
    // other kind would be recorded against another layer's pixels.
    LayerManager* const layers = mArtwork.mpLayerManager.get();
    auto* const layer = layers ? dynamic_cast<LayerBitmap*>(layers->GetCurrentLayer()) : nullptr;
    if (!layer || layer->GetType() != LayerType::BITMAP || !layer->mpImage)
        return;
    mpStrokeSession->OpenActionBitmap(std::make_unique<ActionBrushStrokeBitmap>(
        layer->GetId(), mArtwork.mpLayerManager.get(), cleared ? 1 : 0, std::vector<ColorA8>()));
    Image const& image = *layer->mpImage;
    mpStrokeSession->GetActionBitmap()->AddBBox(
        BoundingBox<int>(0, 0, image.mWidth - 1, image.mCount / std::max(1, image.mWidth) - 1));
    FinishActionBitmap();
}

void Painter::UpdatePreviousFluidAction()
{
    if (mpStrokeSession->GetFluidUndoRecorder())
        mpStrokeSession->GetFluidUndoRecorder()->UpdatePreviousFluidAction();
}

void Painter::DryFluidToActiveLayer()
{
    // Drying writes the planes the last commit's copy may still be reading.
    WaitForFluidCapture();
    // The wet layer takes the picture with the planes, none of it left for
    // a later pass, also when the layer being left for another is that one.
    if (mArtwork.mpFluid)
        mArtwork.mpFluid->CatchUpPicture();
    if (!mArtwork.mpFluid || !mArtwork.mpLayerManager || mArtwork.mpLayerManager->GetCurrentLayerIndex() < 0)
        return;
    auto* const layer = dynamic_cast<LayerFluid*>(mArtwork.mpLayerManager->GetCurrentLayer());
    FluidEngine* const engine = mArtwork.mpFluid->GetEngine();
    if (!layer || !engine)
        return;
    ParameterBool* const showWater = mArtwork.mpFluid->GetFluidParameters()->GetBool(FluidParameterIds::showWater);
    UpdatePreviousFluidAction();
    bool const wasShown = showWater->mValue;
    if (wasShown) {
        showWater->mValue = false;
        showWater->OnChange();
        engine->UpdateAll();
    }
    if (engine->IsDry()) {
        if (wasShown)
            mArtwork.mpFluid->Update(0);
    } else {
        engine->DryFastAllCanvas();
    }
    if (wasShown) {
        showWater->mValue = true;
        showWater->OnChange();
    }
    engine->StoreToLayerFluid(layer);
}

void Painter::ClearCurrentLayer()
{
    ExecBeforeMainLoop([this] { ClearCurrentLayerNow(); }, true);
}

void Painter::ClearCurrentLayerNow()
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::ClearCurrentLayerNow");
    if (IsDrawingBrushIcon()) {
        mCanvasLinks.mpGuiNewBrushIcon->ClearCanvas();
        return;
    }
    Layer* const layer = mArtwork.mpLayerManager ? mArtwork.mpLayerManager->GetCurrentLayer() : nullptr;
    if (!layer || layer->IsLocked() || !layer->IsVisible())
        return;
    FinishDrawing();
    if (mpStrokeSession->IsBrushDrawing())
        return;
    if (layer->GetType() == LayerType::EDITABLE) {
        // No undo step until the stroke editor records editable strokes.
        static_cast<LayerBitmap*>(layer)->Clear();
        if (mCanvasLinks.mpEditor && mCanvasLinks.mpEditor->GetMode() > 1)
            mCanvasLinks.mpEditor->SetMode(0);
    } else if (auto* const wet = dynamic_cast<LayerFluid*>(layer)) {
        wet->Clear();
        if (FluidEngine* const engine = mArtwork.mpFluid ? mArtwork.mpFluid->GetEngine() : nullptr)
            engine->LoadFromLayerFluid(wet, mArtwork.mpLayerManager.get());
        CreateActionFluid(FluidActionType::CLEAR_LAYER);
    } else if (auto* const bitmap = dynamic_cast<LayerBitmap*>(layer)) {
        bitmap->Clear();
        CreateActionBitmap(true);
    }
    // Every clear reports its pixels: what the passes learned of the other
    // layers, and the composite kept below this one, still hold.
    mArtwork.mpLayerManager->RedrawAllKeepingPixels();
    emit LayerCleared();
}

void Painter::RepaintAllEditableLayers()
{
    int count = 0;
    if (mArtwork.mpLayerManager) {
        for (int i = 0, n = mArtwork.mpLayerManager->GetLayersCount(); i < n; ++i) {
            auto* const editable = dynamic_cast<LayerEditable*>(mArtwork.mpLayerManager->GetLayerAt(i));
            if (editable && editable->mpPath && !editable->mpPath->points.empty()) {
                editable->SetDirty(true);
                ++count;
            }
        }
    }
    emit ProcessingSetProgressMax(count);
    if (count > 0)
        emit ProcessingShow(tr("Processing..."), tr("Rendering vector layers..."), tr("Done."), false);
}

void Painter::EditPath(int layerId, std::function<void(EditorPath&)> const& edit)
{
    Exec([this, layerId, edit] {
        LayerManager* const layers = mArtwork.mpLayerManager.get();
        auto* const layer = layers ? dynamic_cast<LayerEditable*>(layers->GetLayer(layerId)) : nullptr;
        if (layer && layer->mpPath && edit)
            edit(*layer->mpPath);
    }, "");
}

void Painter::RepaintEditorTindraStroke(bool createAction, EditorPath* path, int layerId)
{
    Exec([] {}, "");
}

void Painter::SetIsSaved(bool saved)
{
    if (saved == mIsSaved)
        return;
    mIsSaved = saved;
    if (!saved)
        mIsSavedInArtworkFormat = false;
    emit SavedStateChanged();
}

void Painter::SetIsSavedInArtworkFormat(bool saved)
{
    if (saved == mIsSavedInArtworkFormat)
        return;
    mIsSavedInArtworkFormat = saved;
    emit SavedStateChanged();
}

QImage* Painter::GetQImageSave() { return MemoryPool::GetInstance().GetImage(); }

QImage* Painter::GetQImageSaveWithSafeBoundary() { return MemoryPool::GetInstance().GetImageWithSafeBoundary(); }
