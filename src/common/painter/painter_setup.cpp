#include "common/painter/painter.h"

#include <cmath>
#include <new>

#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/layer_stack_reset.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/memory_pool.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/viewport/viewport.h"
#include "fluid/fluid.h"
#include "fluid/fluid_engine.h"
#include "parameters/diagnostics.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/fluid_undo_recorder.h"
#include "parameters/owning_thread.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The one white wet layer of an artwork that has no layer, made current.
void add_white_wet_layer(LayerManager& manager)
{
    Layer* const layer = manager.CreateNewLayer(LayerType::FLUID, ColorA8(255, 255, 255, 255));
    manager.AddLayer(layer, -1);
    manager.SelectLayerAt(0, true);
    manager.RequestFullRedraw();
}

} // namespace

void Painter::SetupNewArtwork(float width, float height, std::function<void()> fill, bool keepLayers)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::SetupNewArtwork");
    GUI_PauseResume_ScopedGuard guiPause(this);
    mArtworkInitialized = false;

    SteadyClock::time_point t = SteadyClock::now();
    SteadyClock::time_point const setupStart = t;
    QMutexLocker mainLoop(&mLoop.mMainLoopMutex);
    PRINT_TIMING_LINE("t2", t);

    t = SteadyClock::now();
    mArtwork.mpActions->Clear();
    PRINT_TIMING_LINE("t4", t);

    Actions_CreateNewActions_ScopedGuard noActions(mArtwork.mpActions.get());
    try {
        t = SteadyClock::now();
        // Open strokes are dropped unrecorded; a new recorder holds no
        // pending stroke and no local copy.
        mpStrokeSession->DropActionBitmap();
        if (mpStrokeSession->GetFluidUndoRecorder())
            mpStrokeSession->MakeFluidUndoRecorder();
        PRINT_TIMING_LINE("t5", t);

        t = SteadyClock::now();
        mArtwork.mpCanvas->Setup(Units::PIXELS, width, height);
        mArtwork.mpLayerManager->CreateTempCanvas();
        int const w = mArtwork.mpCanvas->GetWidth();
        int const h = mArtwork.mpCanvas->GetHeight();
        if (mArtwork.mpFluid) {
            mArtwork.mpFluid->mParams.ResetToDefaults(false);
            mArtwork.mpFluid->mDebugOverlayMode = 0;
            mArtwork.mpFluid->mDebugPlane = FluidEngine_LayerType::LayerNone;
            mArtwork.mpFluid->mDebugCount = 0;
            if (FluidEngine* const engine = mArtwork.mpFluid->GetEngine()) {
                engine->SetDimensions(w, h);
                // Without its planes the next step would work on memory
                // that is not there.
                if (!engine->Init())
                    throw std::bad_alloc();
            }
        }
        PRINT_TIMING_LINE("t6", t);

        t = SteadyClock::now();
        if (mArtwork.mpViewport)
            mArtwork.mpViewport->FitToWindow();
        PRINT_TIMING_LINE("t7", t);

        t = SteadyClock::now();
        if (mArtwork.mpImageOneFrame)
            mArtwork.mpImageOneFrame->Resize(int(std::round(width)), int(std::round(height)));
        PRINT_TIMING_LINE("t8", t);

        t = SteadyClock::now();
        // The engine's own stride and rows: the families lay their planes
        // out differently.
        if (mpStrokeSession->GetFluidUndoRecorder())
            mpStrokeSession->GetFluidUndoRecorder()->ResizeSnapshot();
        PRINT_TIMING_LINE("t9", t);

        t = SteadyClock::now();
        auto const rebuild = [&] {
            if (!keepLayers) {
                // The wet engine renders into the current wet layer's image
                // until the new current layer is loaded.
                if (mArtwork.mpFluid)
                    mArtwork.mpFluid->mpOutputImage = nullptr;
                mArtwork.mpLayerManager->RemoveAllLayers();
            }
            fill();
            if (mArtwork.mpLayerManager->GetLayersCount() == 0)
                add_white_wet_layer(*mArtwork.mpLayerManager);
        };
        // The layers list learns of the new stack as a whole: it would
        // otherwise keep the rows of the old one.
        if (mpLayersReset)
            mpLayersReset->ResetWrapper(rebuild);
        else
            rebuild();
        PRINT_TIMING_LINE("t11", t);

        t = SteadyClock::now();
        UpdateOldSnapPix();
        if (mArtwork.mpImageOneFrame)
            mArtwork.mpImageOneFrame->SetBBox(mArtwork.mpCanvas->GetBorderBox());
        UpdateBrushTargets();
        PRINT_TIMING_LINE("t12", t);

        t = SteadyClock::now();
        MemoryPool::GetInstance().Resize(w, h, mArtwork.mpCanvas->mBorder);
        PRINT_TIMING_LINE("t15", t);
    } catch (...) {
        RecoverArtwork();
        throw;
    }

    t = SteadyClock::now();
    mIsSaved = true;
    mIsSavedInArtworkFormat = true;
    if (mLoop.mCoreInitialized) {
        SetStrokeRepaintEnabled(false);
        emit PainterArtworkInitialized();
        SetStrokeRepaintEnabled(true);
    }
    PRINT_TIMING_LINE("t14", t);
    mLoop.mSetupAwaitingPass = setupStart;
    mArtworkInitialized = true;
}

void Painter::RecoverArtwork()
{
    try {
        // The engine keeps its former size when it could not take the new
        // one; the canvas follows it so layers and planes agree.
        auto const rebuild = [this] {
            FluidEngine* const engine = mArtwork.mpFluid ? mArtwork.mpFluid->GetEngine() : nullptr;
            if (engine && engine->GetWidth() > 0
                && (engine->GetWidth() != mArtwork.mpCanvas->GetWidth()
                    || engine->GetHeight() != mArtwork.mpCanvas->GetHeight())) {
                if (mArtwork.mpFluid)
                    mArtwork.mpFluid->mpOutputImage = nullptr;
                mArtwork.mpLayerManager->RemoveAllLayers();
                mArtwork.mpCanvas->Setup(Units::PIXELS, float(engine->GetWidth()), float(engine->GetHeight()));
                mArtwork.mpLayerManager->CreateTempCanvas();
                if (mpStrokeSession->GetFluidUndoRecorder())
                    mpStrokeSession->GetFluidUndoRecorder()->ResizeSnapshot();
            }
            if (mArtwork.mpLayerManager->GetLayersCount() == 0)
                add_white_wet_layer(*mArtwork.mpLayerManager);
            if (!mArtwork.mpLayerManager->GetCurrentLayer())
                mArtwork.mpLayerManager->SelectLayerAt(0, true);
        };
        if (mpLayersReset)
            mpLayersReset->ResetWrapper(rebuild);
        else
            rebuild();
        UpdateOldSnapPix();
        UpdateBrushTargets();
    } catch (std::exception const& e) {
        print_error(std::string("The artwork could not be set up again: ") + e.what());
    }
    mIsSaved = false;
    mIsSavedInArtworkFormat = false;
    mArtworkInitialized = true;
}
