#include "common/painter/painter.h"

#include "common/painter/corona_painting_thread.h"
#include "common/painter/corona_repaint_driver.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/images/image_one_frame_tindra.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/new_brush_icon_capture.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/tool_manager.h"
#include "parameters/owning_thread.h"

Canvas* Painter::GetCanvas()
{
    if (IsDrawingBrushIcon())
        return mCanvasLinks.mpGuiNewBrushIcon->GetCaptureCanvas();
    return mArtwork.mpCanvas.get();
}

bool Painter::IsDrawingBrushIcon() const
{
    return mCanvasLinks.mpGuiNewBrushIcon && mCanvasLinks.mpGuiNewBrushIcon->IsActive();
}

void Painter::SetIsDrawingBrushIcon(bool drawing)
{
    ExecBeforeMainLoop([this, drawing] { SetIsDrawingBrushIcon_Process(drawing); }, true);
}

void Painter::SetIsDrawingBrushIcon_Process(bool drawing)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::SetIsDrawingBrushIcon_Process");
    if (mCanvasLinks.mpGuiNewBrushIcon)
        mCanvasLinks.mpGuiNewBrushIcon->SetActive(drawing);
    UpdateBrushTargets();
    UpdateCanDraw();
    emit DrawingBrushIconModeChanged(drawing);
}

void Painter::UpdateCanDraw()
{
    // The icon is drawn whatever the artwork's layer allows.
    if (IsDrawingBrushIcon()) {
        if (mArtwork.mpBrushManager)
            mArtwork.mpBrushManager->mCanDraw = true;
        return;
    }
    LayerManager* const layers = mArtwork.mpLayerManager.get();
    auto* const layer = layers ? dynamic_cast<LayerBitmap*>(layers->GetCurrentLayer()) : nullptr;
    if (!layer || !mArtwork.mpBrushManager)
        return;
    bool enabled = false;
    if (layer->IsLocked() && mpStrokeSession->CurrentToolId() != ToolId::PICK_COLOR)
        enabled = false;
    else if (layer->IsVisible())
        enabled = !IsTransformOverlayVisible();
    mArtwork.mpBrushManager->mCanDraw = enabled;
}

void Painter::UpdateBrushTargets()
{
    if (!mArtwork.mpBrushManager)
        return;
    // The Corona painting thread strokes with the Corona brush: its targets
    // change only while that thread stands still. Only this thread starts it.
    CoronaPaintingThread* const corona = mpCoronaRepaint ? mpCoronaRepaint->Thread() : nullptr;
    if (corona && corona->IsWorking()) {
        corona->ExecStopped([this] { RetargetBrushes(); });
        return;
    }
    RetargetBrushes();
}

void Painter::RetargetBrushes()
{
    if (IsDrawingBrushIcon()) {
        ImageOneFrameTindra* const frame = mCanvasLinks.mpGuiNewBrushIcon->GetCaptureFrame();
        mArtwork.mpBrushManager->SetImageOneFrame(frame);
        if (mArtwork.mpBrushTindra)
            mArtwork.mpBrushTindra->SetImageOneFrame(frame);
        mArtwork.mpBrushManager->SetImage(mCanvasLinks.mpGuiNewBrushIcon->GetCaptureCanvas()->GetImage());
        return;
    }
    if (mArtwork.mpImageOneFrame)
        mArtwork.mpBrushManager->SetImageOneFrame(mArtwork.mpImageOneFrame.get());
    // The Tindra brush never paints through the shared frame; until its
    // tool is picked it has none.
    if (mArtwork.mpImageOneFrameTindra)
        PrepareImageOneFrameTindra();
    else if (mArtwork.mpBrushTindra)
        mArtwork.mpBrushTindra->SetImageOneFrame(nullptr);
    LayerManager* const layers = mArtwork.mpLayerManager.get();
    auto* const layer = layers ? dynamic_cast<LayerBitmap*>(layers->GetCurrentLayer()) : nullptr;
    if (layer)
        mArtwork.mpBrushManager->SetImage(layer->mpImage);
}

ImageOneFrameTindra* Painter::PrepareImageOneFrameTindra()
{
    if (!mArtwork.mpBrushTindra || !mArtwork.mpCanvas)
        return nullptr;
    int const width = mArtwork.mpCanvas->GetWidth();
    int const height = mArtwork.mpCanvas->GetHeight();
    if (!mArtwork.mpImageOneFrameTindra)
        mArtwork.mpImageOneFrameTindra = std::make_unique<ImageOneFrameTindra>(width, height, mArtwork.mpPalette.get());
    else if (mArtwork.mpImageOneFrameTindra->mWidth != width || mArtwork.mpImageOneFrameTindra->mHeight != height)
        mArtwork.mpImageOneFrameTindra->Resize(width, height);
    mArtwork.mpBrushTindra->SetImageOneFrame(mArtwork.mpImageOneFrameTindra.get());
    return mArtwork.mpImageOneFrameTindra.get();
}
