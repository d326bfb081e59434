#include "common/painter/layer_transform/layer_behaviour.h"

#include "common/core/messages.h"
#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/layers/transform_resample.h"
#include "common/painter/painter.h"
#include "common/painter/tools/tool_manager.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/layer_fluid.h"

#include <QMutexLocker>

#include <exception>

LayerBehaviour::LayerBehaviour(LayerBitmap* layer, Painter* painter)
    : BitmapBehaviour(painter)
    , mpLayer(layer)
    , mLayerId(layer ? layer->GetId() : -1)
{
    if (mpPainter)
        mpPainter->Exec([this] { Fill(); }, "");
}

LayerBehaviour::~LayerBehaviour() = default;

void LayerBehaviour::Fill()
{
    LayerBitmap* const layer = mpLayer.data();
    if (!layer || !layer->mpImage)
        return;
    layer->SetDoRender(false);
    BoundingBox<int> const box = layer->mpImage->GetNonTransparentBBox();
    mContentBox = box.IsEmpty() ? BoundingBox<int>() : box;
    mPicture = wrap_image_in_qimage(layer->mpImage);
    if (ToolManager* const tools = mpPainter->GetBrushManager())
        tools->mCanDraw = false;
}

LayerBitmap* LayerBehaviour::LiveLayer() const
{
    LayerBitmap* const layer = mpLayer.data();
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    if (!layer || !layers || layers->GetLayerIndex(mLayerId) < 0 || !layer->mpImage)
        return nullptr;
    return layer;
}

QImage LayerBehaviour::PreviewPicture()
{
    QMutexLocker lock(&mMutex);
    if (mEnded)
        return QImage();
    // Wrapped afresh: the layer may have had its buffer replaced (resized,
    // undone) since the overlay opened.
    LayerBitmap* const layer = mpLayer.data();
    if (!layer || !layer->mpImage || !layer->mpImage->mpPixels)
        return QImage();
    return wrap_image_in_qimage(layer->mpImage);
}

void LayerBehaviour::Cancel()
{
    std::shared_ptr<TransformBehaviour> const self = shared_from_this();
    mpPainter->Exec([self, this] { CancelStep(); }, "");
}

void LayerBehaviour::Confirm(AffineTransformMapper const& contentToCanvas)
{
    std::shared_ptr<TransformBehaviour> const self = shared_from_this();
    AffineTransformMapper const mapper = contentToCanvas;
    mpPainter->Exec([self, this, mapper] { ConfirmStep(mapper); }, "");
}

void LayerBehaviour::Restore(LayerBitmap* layer)
{
    if (layer)
        layer->SetDoRender(true);
    if (LayerManager* const layers = mpPainter->GetLayerManager())
        layers->UpdateCurrentLayer();
    if (ToolManager* const tools = mpPainter->GetBrushManager())
        tools->mCanDraw = true;
}

void LayerBehaviour::CancelStep()
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    QMutexLocker lock(&mMutex);
    mEnded = true;
    mPicture = QImage();
    Restore(LiveLayer());
}

void LayerBehaviour::ConfirmStep(AffineTransformMapper const& mapper)
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    LayerBitmap* layer = nullptr;
    {
        QMutexLocker lock(&mMutex);
        mEnded = true;
        mPicture = QImage();
        layer = LiveLayer();
    }
    LayerManager* const layers = mpPainter->GetLayerManager();
    if (!layer || !layers) {
        Restore(layer);
        return;
    }
    try {
        // The undo record and the fluid engine go by the current layer: the
        // transformed layer is made current again if another was selected.
        if (layers->GetCurrentLayer() != layer)
            layers->SelectLayer(layer->GetId(), true);
        Image& image = *layer->mpImage;
        int const w = image.mWidth, h = image.mHeight;
        QTransform const matrix = ToQTransform(mapper);
        // Everything is resampled before anything changes, so that a failure
        // leaves the layer whole.
        Image moved(image);
        transform_resample_rgba(moved.mpPixels, w, h, 4 * w, image.mpPixels, w, h, 4 * w, matrix);
        auto* const fluid = dynamic_cast<LayerFluid*>(layer);
        std::unique_ptr<std::int32_t[]> flow;
        std::unique_ptr<float[]> midA;
        if (fluid && fluid->mpFlow && fluid->mpMidA) {
            flow = transform_resample_int_alloc(fluid->mpFlow, w, h, 4 * w, matrix);
            midA = transform_resample_float_alloc(fluid->mpMidA, w, h, 4 * w, matrix);
        }
        image.Swap(moved);
        if (fluid) {
            if (flow && midA) {
                fluid->SetFlowFrom(flow.get(), 0, 0, w);
                fluid->SetMidAFrom(midA.get(), 0, 0, w);
            }
            Fluid* const controller = mpPainter->GetFluid();
            if (FluidEngine* const engine = controller ? controller->GetEngine() : nullptr) {
                engine->LoadFromLayerFluid(fluid, layers);
                engine->UpdateAll();
            }
            mpPainter->ActionFluidEnd();
        } else {
            mpPainter->ActionBitmapEnd();
        }
        layer->SetDoRender(true);
        BoundingBox<int> const box(0, 0, w - 1, h - 1);
        image.Update(box);
        layers->DrawCurrentLayer(box, nullptr);
        mpPainter->SetIsSaved(false);
    } catch (std::exception const& e) {
        show_exception_error(e, tr("Unable to transform the layer."));
    }
    Restore(layer);
}
