#include "common/painter/painter.h"

#include "common/painter/images/image_one_frame_tindra.h"
#include "common/painter/new_brush_icon_capture.h"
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
