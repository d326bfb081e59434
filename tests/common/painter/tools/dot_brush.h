#pragma once

#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter.h"
#include "common/painter/tools/fake_painter.h"

// A brush that blackens one pixel of the top row per step, left to right,
// and reports it changed: strokes whose pixels a test can predict.
class DotBrush : public FakeBrush
{
public:
    explicit DotBrush(Painter* painter)
        : FakeBrush(ToolId::SIMPLE, painter->GetMouse())
        , mpPainter(painter)
    {
    }

    void UpdateInternal(AffineTransformMapper const& view) override
    {
        FakeBrush::UpdateInternal(view);
        if (!IsDrawing())
            return;
        auto* const layer = dynamic_cast<LayerBitmap*>(mpPainter->GetLayerManager()->GetCurrentLayer());
        layer->mpImage->mpPixels[mX] = ColorA8(0, 0, 0, 255);
        mpPainter->GetLayerManager()->AddUpdateBox(BoundingBox<int>(mX, 0, mX, 0));
        ++mX;
    }

    Painter* mpPainter;
    int mX = 10;
};
