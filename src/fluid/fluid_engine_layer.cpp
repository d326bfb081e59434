#include <algorithm>
#include <cstdint>

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_params.h"
#include "fluid/layer_fluid.h"

namespace {

// A float plane as a base pointer and a cell step; null when the engine
// keeps no such plane or keeps it in another element type.
struct FloatPlane
{
    float const* data = nullptr;
    int step = 1;

    explicit FloatPlane(FluidPlaneView const& v)
    {
        if (v.IsValid() && v.element == FluidPlaneElement::Float) {
            data = static_cast<float const*>(v.data);
            step = v.step;
        }
    }

    float operator[](std::int64_t cell) const { return data[cell * step]; }
};

struct ShadeInputs
{
    FloatPlane densA;
    FloatPlane midA;
    FloatPlane others;
    FloatPlane paper;
    float weight;
    float paperGain;
    float paperOffset;
    float plasterLimit;
    float plasterBlendSpeed;
    float plasterShiness;
    float plasterContrastLimit;
    int stride;
    int borderLeft;
    int borderTop;
    // The sheet's size in pixels, without its frame.
    int width;
    int height;
};

inline unsigned char shaded_channel(unsigned char channel, float shade)
{
    int const v = int(float(channel) + shade);
    return v > 254 ? 255 : (v < 1 ? 0 : static_cast<unsigned char>(v));
}

// Paper texture and the relief of thick paint over the composited pixels of
// the box. Whether the engine keeps the other layers' sum and whether the
// paper shows are chosen once per call.
template <bool kOthers, bool kPaper>
void shade_box(Image* image, BoundingBox<int> const& box, ShadeInputs const& in)
{
    auto total = [&in](std::int64_t c) {
        float t = (in.densA[c] + in.midA[c]) * in.weight;
        if constexpr (kOthers)
            t += in.others[c];
        return t;
    };
    int const width = image->mWidth;
    fluid_parallel_rows(box.y0, box.y1, [&](int y) {
        ColorA8* px = image->mpPixels + std::int64_t(y) * width + box.x0;
        std::int64_t c = std::int64_t(y + in.borderTop) * in.stride + box.x0 + in.borderLeft;
        for (int x = box.x0; x <= box.x1; ++x, ++px, ++c) {
            float paper = 0.0f;
            if constexpr (kPaper)
                paper = in.paper[c] * in.paperGain - in.paperOffset;
            float shade = paper;
            float const t = total(c);
            if (t > in.plasterLimit) {
                float const blend = std::min((t - in.plasterLimit) * in.plasterBlendSpeed, 1.0f);
                // Beyond the sheet's edge lies its frame, which holds no
                // paint: taken as a neighbour it would give paint reaching
                // the edge a relief rim of its own. The edge cell stands in.
                std::int64_t const left = x > 0 ? c - 1 : c;
                std::int64_t const right = x < in.width - 1 ? c + 1 : c;
                std::int64_t const up = y > 0 ? c - in.stride : c;
                std::int64_t const down = y < in.height - 1 ? c + in.stride : c;
                float const dx = total(right) - total(left);
                float const dy = total(down) - total(up);
                float const relief = std::min(-0.4f * dx, 0.0f) + 0.5f * (dx + dy) + std::min(0.4f * dy, 0.0f);
                shade = std::clamp(in.plasterShiness * relief, -in.plasterContrastLimit, in.plasterContrastLimit)
                        + (1.0f - blend) * paper;
            }
            px->r = shaded_channel(px->r, shade);
            px->g = shaded_channel(px->g, shade);
            px->b = shaded_channel(px->b, shade);
        }
    });
}

using ShadeFunction = void (*)(Image*, BoundingBox<int> const&, ShadeInputs const&);

ShadeFunction const kShade[2][2] = {
    {&shade_box<false, false>, &shade_box<false, true>},
    {&shade_box<true, false>, &shade_box<true, true>},
};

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
        for (int y = box.y0; y <= box.y1; ++y)
            std::fill_n(image->mpPixels + std::int64_t(y) * image->mWidth + box.x0, box.x1 - box.x0 + 1, opaque);
        return;
    }
    if (position != layerCount - 1 || box.IsEmpty())
        return;

    using L = FluidEngine_LayerType;
    ShadeInputs const in{
        FloatPlane(Layer_GetView(L::LayerDensA, 0)),
        FloatPlane(Layer_GetView(L::LayerMidA, 0)),
        FloatPlane(Layer_GetView(L::LayerMidAWholeCanvas, 0)),
        FloatPlane(Layer_GetView(L::LayerPaper, 0)),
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
    bool const paper = p.mPaperVisible && in.paper.data;
    kShade[in.others.data != nullptr][paper](image, box, in);
}
