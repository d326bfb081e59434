#pragma once

#include "common/painter/layer_transform/bitmap_behaviour.h"

#include <QCoreApplication>
#include <QPointer>

class LayerBitmap;

// Moves, scales, turns or mirrors the pixels of an existing bitmap or wet
// layer. While open the layer is left out of compositing and the preview,
// drawn from the layer's own pixels, stands in for it; brushes do nothing.
// Made on the painter thread, where the constructor hides the layer at once.
class LayerBehaviour : public BitmapBehaviour
{
    Q_DECLARE_TR_FUNCTIONS(LayerBehaviour)

public:
    LayerBehaviour(LayerBitmap* layer, Painter* painter);
    ~LayerBehaviour() override;

    void Cancel() override;
    void Confirm(AffineTransformMapper const& contentToCanvas) override;
    bool IsLayerTransform() const override { return true; }

    int GetLayerId() const { return mLayerId; }

protected:
    QImage PreviewPicture() override;

private:
    void Fill();
    void CancelStep();
    void ConfirmStep(AffineTransformMapper const& mapper);
    // The layer when it is still one of the stack's, else null.
    LayerBitmap* LiveLayer() const;
    // Back to normal: the layer composited again and brushes on.
    void Restore(LayerBitmap* layer);

    QPointer<LayerBitmap> mpLayer;
    int mLayerId = -1;
    // Set once the step ran: the preview no longer refers to the layer.
    bool mEnded = false;
};
