#include "common/painter/corona_repaint_driver.h"

#include "common/painter/corona_painting_thread.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/repaint_reports.h"

CoronaRepaintDriver::CoronaRepaintDriver(PainterQtInterface* painter) : mpPainter(painter)
{
}

CoronaRepaintDriver::~CoronaRepaintDriver() = default;

void CoronaRepaintDriver::Poll()
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    auto* const layer = layers ? dynamic_cast<LayerCorona*>(layers->GetFirstLayerOfType(LayerType::CORONA)) : nullptr;
    if (!layer || !mpPainter->GetBrushCorona())
        return;
    bool const redraw = layer->mNeedsRedraw.exchange(false);
    // While a pass runs it applies the effects at its next update anyway.
    bool const effects = !redraw && !(mpThread && mpThread->IsWorking()) && layer->mNeedsEffects.exchange(false);
    if (!redraw && !effects)
        return;
    if (!mpThread) {
        mpThread = std::make_unique<CoronaPaintingThread>(mpPainter);
        forward_repaint_reports(mpThread.get(), mpPainter);
    }
    if (redraw) {
        mpThread->mFromScratch = true;
        mpThread->RequestRepaint(true, layer->GetId(), true);
    } else {
        mpThread->ApplySceneChange([] {}, false);
    }
}
