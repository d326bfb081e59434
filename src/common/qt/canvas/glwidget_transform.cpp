#include "common/qt/canvas/glwidget.h"

#include "common/painter/editor.h"
#include "common/painter/layer_transform/import_behaviour.h"
#include "common/painter/layer_transform/layer_behaviour.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/canvas/transform_overlay.h"
#include "parameters/exec_in_thread.h"

#include <QPointer>

void GLWidget::StartMovingLayer()
{
    PainterAquarelle* const painter = mpPainter;
    QPointer<TransformOverlay> overlay(mpTransformOverlay);
    painter->Exec(
        [painter, overlay] {
            painter->FlushDataToLayer();
            LayerManager* const layers = painter->GetLayerManager();
            auto* const layer = layers ? dynamic_cast<LayerBitmap*>(layers->GetCurrentLayer()) : nullptr;
            if (!layer)
                return;
            switch (layer->GetType()) {
            case LayerType::EDITABLE:
                if (Editor* const editor = painter->GetEditor())
                    editor->SetMode(5);
                break;
            case LayerType::BITMAP:
            case LayerType::FLUID: {
                Viewport* const viewport = painter->GetViewport();
                if (!overlay || !viewport)
                    return;
                auto const behaviour = std::make_shared<LayerBehaviour>(layer, painter);
                Viewport::Transforms const t = viewport->GetTransforms();
                overlay->Open(behaviour, viewport, t.forward, t.inverse);
                // The hidden layer drops out; the preview stands in for it.
                layers->UpdateCurrentLayer();
                break;
            }
            default:
                break;
            }
        },
        "");
}

namespace {

void open_import(PainterAquarelle* painter, TransformOverlay* overlay, std::shared_ptr<ImportBehaviour> behaviour)
{
    Viewport* const viewport = painter->GetViewport();
    if (!overlay || !viewport || !behaviour->IsImageValid())
        return;
    Viewport::Transforms const t = viewport->GetTransforms();
    overlay->Open(std::move(behaviour), viewport, t.forward, t.inverse);
}

} // namespace

void GLWidget::ImportPicture(QString const& path)
{
    PainterAquarelle* const painter = mpPainter;
    QPointer<TransformOverlay> overlay(mpTransformOverlay);
    exec_in_thread(
        thread(),
        [painter, overlay, path] {
            if (overlay)
                open_import(painter, overlay, std::make_shared<ImportBehaviour>(path, painter));
        },
        true, "");
}

void GLWidget::ImportPicture(QImage const& picture, QString const& name)
{
    PainterAquarelle* const painter = mpPainter;
    QPointer<TransformOverlay> overlay(mpTransformOverlay);
    exec_in_thread(
        thread(),
        [painter, overlay, picture, name] {
            if (overlay)
                open_import(painter, overlay, std::make_shared<ImportBehaviour>(picture, name, painter));
        },
        true, "");
}
