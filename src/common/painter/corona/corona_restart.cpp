#include "common/painter/corona/corona_restart.h"

#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/brush_corona.h"

void restart_corona_render(PainterQtInterface* painter)
{
    if (!painter)
        return;
    if (BrushCorona* const brush = painter->GetBrushCorona()) {
        brush->mHighQuality = false;
        brush->mAntiAliasing = false;
    }
    if (LayerManager* const layers = painter->GetLayerManager())
        if (auto* const corona = dynamic_cast<LayerCorona*>(layers->GetFirstLayerOfType(LayerType::CORONA)))
            corona->mNeedsRedraw = true;
}
