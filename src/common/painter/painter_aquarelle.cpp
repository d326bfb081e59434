#include "common/painter/painter_aquarelle.h"

#include "common/painter/images/palette.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/tool_manager.h"
#include "debug/statistics_bunch.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_step_gate.h"
#include "parameters/singleton.h"

namespace {

StatisticsBunch& global_statistics() { return Singleton<StatisticsBunch>::GetInstance(); }

} // namespace

PainterAquarelle::PainterAquarelle(QObject* parent)
    : Painter(parent)
{
}

void PainterAquarelle::UpdateBrushStep()
{
    ToolId::Enum const tool = mpStrokeSession->CurrentToolId();
    bool const drawing = mpStrokeSession->IsBrushDrawing();
    bool const slowTool = tool == ToolId::AQUARELLE_BLOW || tool == ToolId::PICK_COLOR;
    // The update timer keeps its interval while a brush draws: the pointer
    // events wake the passes that step it (StrokeSession::WakeForEvent),
    // and a timer of 0 ms would spin through empty passes while the pen
    // rests.

    mArtwork.mpPalette->Update();

    Clock::time_point const stepStart = Clock::now();
    if (mArtwork.mpLayerManager)
        mArtwork.mpLayerManager->ClearUpdateBox();
    int const announce = drawing && mArtwork.mpLayerManager ? mArtwork.mpLayerManager->GetCurrentLayerId() : -1;

    Clock::time_point t = Clock::now();
    if (mArtwork.mpBrushManager) {
        AffineTransformMapper const view = GetViewTransform();
        mArtwork.mpBrushManager->Update(view);
        mpStrokeSession->TakeQueuedBrushSteps(view);
    }
    global_statistics().Add("timer_brush_manager_update",
                            std::chrono::duration<float>(Clock::now() - t).count());

    // The last record's compression holds off for the rest of the pass, the
    // compositing too, not only for the water's step: both stream the whole
    // sheet through the memory and the last cache level it shares.
    FluidStepGate::Step const stepping;
    t = Clock::now();
    if (mArtwork.mpFluid && !IsTransformOverlayVisible() && mLoop.mFluidSwitchCount == 0) {
        int mode = 0;
        if (mpStrokeSession->GetEventsBuffer().IsEmpty() && (slowTool || !mpStrokeSession->IsBrushDrawing()))
            mode = 2;
        mArtwork.mpFluid->Update(mode);
    }
    global_statistics().Add("timer_fluid_update", std::chrono::duration<float>(Clock::now() - t).count());

    // A stroke that ends here is committed before the compositing, which
    // reads the sheet and writes only pictures: the snapshot's copy of the
    // planes runs on a worker meanwhile.
    if (!mpStrokeSession->FluidCommitStepsTheSheet()) {
        UpdateActionFluid();
        mLoop.mFluidStrokeUpdated = true;
    }
    if (mArtwork.mpLayerManager)
        mArtwork.mpLayerManager->Update(true);
    if (announce >= 0)
        emit LayerChanged(announce);
    BringPlanesInWhileIdle();
    Record("timer_main_loop_part22", stepStart);
}

void PainterAquarelle::BringPlanesInWhileIdle()
{
    // A sheet just made or opened keeps its water planes unbacked, and a
    // first stroke over much of it would wait on the system to clear that
    // memory, hundreds of megabytes, in its first steps. While the painter
    // rests they come in a few milliseconds a pass, and a pointer event
    // stops that before the next piece.
    constexpr std::chrono::milliseconds kSlice(4);
    FluidEngine* const engine = mArtwork.mpFluid ? mArtwork.mpFluid->GetEngine() : nullptr;
    EventsBuffer& events = mpStrokeSession->GetEventsBuffer();
    if (!engine || mpStrokeSession->IsBrushDrawing() || mLoop.mFluidSwitchCount != 0 || !events.IsEmpty())
        return;
    Clock::time_point const until = Clock::now() + kSlice;
    engine->BringPlanesIn([until, &events] { return Clock::now() < until && events.IsEmpty(); });
}
