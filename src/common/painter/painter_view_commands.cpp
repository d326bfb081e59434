#include "common/painter/painter.h"

#include <QThreadPool>

#include "brushes/brush_manager_aquarelle.h"
#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/tools/brush_corona.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/tool_transform.h"
#include "common/painter/tools/wacom_controller.h"
#include "common/painter/viewport/viewport.h"
#include "common/core/messages.h"
#include "parameters/exec_in_thread.h"

void Painter::PreferencesChanged()
{
    exec_in_thread(thread(), [this] {
        if (mArtwork.mpViewport)
            mArtwork.mpViewport->PreferencesChanged();
        if (mArtwork.mpWacomController)
            mArtwork.mpWacomController->LoadSettings();
    }, true, "");
}

void Painter::StartMovingViewport()
{
    if (mArtwork.mpViewport && !mArtwork.mpViewport->mIsMoving) {
        mArtwork.mpViewport->MovingStart();
        if (mCanvasLinks.mpTransformToolWidget)
            mCanvasLinks.mpTransformToolWidget->SetTransformOverlayViewportMoving(true);
    }
    if (mArtwork.mpBrushManager)
        mArtwork.mpBrushManager->mShowCursor = false;
}

void Painter::EndMovingViewport()
{
    if (mArtwork.mpViewport && mArtwork.mpViewport->mIsMoving) {
        mArtwork.mpViewport->MovingEnd();
        if (mCanvasLinks.mpTransformToolWidget)
            mCanvasLinks.mpTransformToolWidget->SetTransformOverlayViewportMoving(false);
    }
}

void Painter::ZoomIn()
{
    if (mArtwork.mpViewport)
        mArtwork.mpViewport->ZoomIn();
}

void Painter::ZoomOut()
{
    if (mArtwork.mpViewport)
        mArtwork.mpViewport->ZoomOut();
}

void Painter::Zoom100()
{
    if (mArtwork.mpViewport)
        mArtwork.mpViewport->Zoom100();
}

void Painter::SwitchRepaintingWholeCanvas()
{
    Exec([this] { mRepaintWholeCanvas = !mRepaintWholeCanvas; }, "");
}

// What these would switch for the string rendering is not settled; they
// only pass through the painter thread.
void Painter::SwitchDrawStrings() { Exec([] {}, ""); }

void Painter::ReinitStrings() { Exec([] {}, ""); }

void Painter::OnAboutToQuit() { QThreadPool::globalInstance()->waitForDone(2000); }

void Painter::SetSampleFactor(float factor)
{
    Exec([this, factor] {
        if (mSampleFactorFunc)
            mSampleFactorFunc(factor);
        {
            // The canvas widget reads the images resized here.
            GUI_PauseResume_ScopedGuard guiPause(this);
            if (mArtwork.mpLayerManager)
                mArtwork.mpLayerManager->SetSampleFactor(factor);
            if (mArtwork.mpImageOneFrame) {
                // As the canvas does: below 1 (or no number) the working
                // size would outgrow the frame's cells.
                float const f = factor >= 1.0f ? factor : 1.0f;
                ImageOneFrame& frame = *mArtwork.mpImageOneFrame;
                frame.mScale = f;
                frame.mWidth = int(float(frame.mFullWidth) / f);
                frame.mHeight = int(float(frame.mFullHeight) / f);
                if (mArtwork.mpCanvas)
                    frame.SetBBox(mArtwork.mpCanvas->GetBorderBox());
            }
            if (mArtwork.mpBrushCorona)
                mArtwork.mpBrushCorona->mAntiAliasing = factor == 1.0f;
        }
        emit SampleFactorChanged(factor);
    }, "");
}

void Painter::UseEngineCPP() { UseEngine(AquarelleEngineType::ENGINE_CPP); }

void Painter::UseEngineOpenCL() { UseEngine(AquarelleEngineType::ENGINE_OPENCL); }

void Painter::UseEngineSimdMP() { UseEngine(AquarelleEngineType::ENGINE_SIMDMP); }

void Painter::UseEngine(AquarelleEngineType::Enum type)
{
    // On the painter thread a posted call runs between two passes, never
    // while the fluid steps or a brush dabs.
    Exec([this, type] {
        BrushManagerAquarelle* const engines = GetBrushManagerAquarelle();
        if (!engines || !engines->mpFluid)
            return;
        try {
            engines->SetEngine(type, true);
        } catch (std::exception const& e) {
            // The family that failed was not kept; the current one paints on.
            show_exception_error(e, tr("Unable to switch to the painting engine '%1'.")
                                        .arg(QString::fromLatin1(engine_type_name(type))));
        }
    }, "");
}
