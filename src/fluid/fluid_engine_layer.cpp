#include <algorithm>
#include <cstdint>

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/fluid_shade_rows.h"
#include "fluid/layer_fluid.h"

namespace {

// A float plane of the engine; null when it keeps no such plane or keeps it
// in another element type.
ShadePlane float_plane(FluidPlaneView const& v)
{
    if (v.IsValid() && v.element == FluidPlaneElement::Float)
        return {static_cast<float const*>(v.data), v.step};
    return {};
}

} // namespace

void FluidEngine::LoadFromLayerFluid(LayerFluid* layer, LayerManager* manager)
{
    if (!layer)
        return;
    using L = FluidEngine_LayerType;
    ClearAll();
    layer->CopyFlowTo(Layer_GetView(L::LayerFlow, 2));
    layer->CopyMidATo(Layer_GetView(L::LayerMidA, 2));
    layer->CopyColorTo(Layer_GetView(L::LayerMidR, 2), Layer_GetView(L::LayerMidG, 2), Layer_GetView(L::LayerMidB, 2));
    SumOtherFluidLayers(layer, manager);
    mStoreNeeded = false;
    UpdateAll();
}

void FluidEngine::StoreToLayerFluid(LayerFluid* layer)
{
    if (!layer)
        return;
    using L = FluidEngine_LayerType;
    layer->SetFlowFrom(Layer_GetView(L::LayerFlow, 0));
    layer->SetMidAFrom(Layer_GetView(L::LayerMidA, 0));
    mStoreNeeded = false;
}

void FluidEngine::SumOtherFluidLayers(LayerFluid* current, LayerManager* manager)
{
    FluidPlaneView const sum = Layer_GetView(FluidEngine_LayerType::LayerMidAWholeCanvas, 2);
    if (!sum.IsValid())
        return;
    clear_plane(sum);
    if (!manager)
        return;
    int const count = manager->GetLayersCount();
    for (int position = 0; position < count; ++position) {
        auto* const layer = dynamic_cast<LayerFluid*>(manager->GetLayerAt(position));
        if (layer && layer != current)
            layer->AddMidATo(sum);
    }
}

void FluidEngine::DrawLayerOnCanvasCallbackSync(Canvas* canvas, int position, int layerCount, BoundingBox<int> box,
                                                ImageOneFrame_PixelsIndicesIterator const*)
{
    LayerManager* const manager = mpOwner ? mpOwner->GetLayerManager() : nullptr;
    if (!manager || !canvas || !canvas->GetImage())
        return;
    auto* const current = dynamic_cast<LayerFluid*>(manager->GetCurrentLayer());
    if (!current)
        return;

    Image* const image = canvas->GetImage();
    // Never outside the canvas picture nor outside the sheet the engine simulates.
    box = box.Intersected(BoundingBox<int>(0, 0, std::min(image->mWidth, mWidth) - 1,
                                           std::min(image->mHeight, mHeight) - 1));
    FluidParams const& p = *mpParams;

    if (position == -1) {
        if (TakeOtherLayersChanged())
            SumOtherFluidLayers(current, manager);
        if (!p.mPaperVisible || box.IsEmpty())
            return;
        ColorA8P const paper = premultiply(p.mPaperColor);
        ColorA8 const opaque(paper.b, paper.g, paper.r, 255);
        fluid_parallel_rows(box.y0, box.y1, [&](int y) {
            std::fill_n(image->mpPixels + std::int64_t(y) * image->mWidth + box.x0, box.x1 - box.x0 + 1, opaque);
        });
        return;
    }
    if (position != layerCount - 1 || box.IsEmpty())
        return;

    using L = FluidEngine_LayerType;
    ShadeRowInputs in{
        float_plane(Layer_GetView(L::LayerDensA, 0)),
        float_plane(Layer_GetView(L::LayerMidA, 0)),
        float_plane(Layer_GetView(L::LayerMidAWholeCanvas, 0)),
        float_plane(Layer_GetView(L::LayerPaper, 0)),
        current->IsVisible() && current->mDoRender ? current->GetOpacity() : 0.0f,
        p.renderPaperContrast * p.renderPaperMultiplier,
        p.renderPaperMultiplier * p.renderPaperLightness,
        p.plasterLimit,
        p.plasterBlendSpeed,
        p.plasterShiness,
        p.plasterContrastLimit,
        mStride,
        mBorderLeft,
        mBorderTop,
        mWidth,
        mHeight,
    };
    if (!in.densA.data || !in.midA.data)
        return;
    if (!p.mPaperVisible)
        in.paper = ShadePlane();
    int const width = image->mWidth;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        fluid_shade_row(image->mpPixels + std::int64_t(y) * width, in, y, box.x0, box.x1);
    });
}
