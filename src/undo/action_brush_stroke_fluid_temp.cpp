#include "undo/action_brush_stroke_fluid_temp.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/core/memory_retry.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "undo/memory_manager.h"

ActionBrushStrokeFluidTemp::ActionBrushStrokeFluidTemp(LayerManager* manager, Fluid* fluid, int width, int height)
    : mpLayerManager(manager), mpFluid(fluid)
{
    mLayers.Resize(width, height);
}

void ActionBrushStrokeFluidTemp::SetBBox(BoundingBox<int> const& canvasBox)
{
    FluidEngine* const engine = mpFluid ? mpFluid->GetEngine() : nullptr;
    if (!engine) {
        mBBox = BoundingBox<int>();
        return;
    }
    mBBox = engine->ToEngineBBox(canvasBox);
    // The record holds no more than its own size.
    if (!mBBox.IsEmpty()) {
        mBBox.x1 = std::min(mBBox.x1, mBBox.x0 + mLayers.GetWidth() - 1);
        mBBox.y1 = std::min(mBBox.y1, mBBox.y0 + mLayers.GetHeight() - 1);
    }
}

void ActionBrushStrokeFluidTemp::CopyLayer(FluidEngine* engine, int layerId)
{
    if (!engine || mBBox.IsEmpty())
        return;
    mValid = false;
    mLayerId = layerId;
    // Only a memory shortage is worth dropping old undo steps for.
    if (!retry_on_bad_alloc([&] { mLayers.CopyFromEngine(*engine, mBBox, mBBox.x0, mBBox.y0); },
                            [] { return MemoryManager::GetInstance()->FreeMemory(); }))
        throw std::bad_alloc();
    mGrid = ActionBrushStrokeFluid_Layers::Grid::Of(*engine);
    mValid = true;
}

bool ActionBrushStrokeFluidTemp::RestoreLayer()
{
    if (!mValid || mBBox.IsEmpty())
        return false;
    // Good for one restore, whatever happens below.
    mValid = false;
    if (mpLayerManager) {
        mpLayerManager->SelectLayer(mLayerId, true);
        // The copy's layer is gone: its planes belong in no other layer.
        if (mpLayerManager->GetCurrentLayerId() != mLayerId)
            return false;
    }
    FluidEngine* const engine = mpFluid ? mpFluid->GetEngine() : nullptr;
    if (!engine || ActionBrushStrokeFluid_Layers::Grid::Of(*engine) != mGrid)
        return false;

    mLayers.CopyToEngine(*engine, mBBox, mBBox.x0, mBBox.y0);
    engine->SetChangedBBox(mBBox);
    auto* const current = mpLayerManager ? dynamic_cast<LayerBitmap*>(mpLayerManager->GetCurrentLayer()) : nullptr;
    if (current)
        current->UpdateRegion(engine->ToCanvasBBox(mBBox));
    return true;
}
