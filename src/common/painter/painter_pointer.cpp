#include "common/painter/painter.h"

#include <QTabletEvent>

#include <optional>

#include "common/painter/corona_painting_thread.h"
#include "common/painter/corona_repaint_driver.h"
#include "common/painter/editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/image_one_frame.h"
#include "common/painter/images/image_one_frame_tindra.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/new_brush_icon_capture.h"
#include "common/painter/single_stroke_question.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/wacom_controller.h"
#include "common/core/color_qt.h"
#include "debug/statistics_bunch.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/fluid_undo_recorder.h"
#include "parameters/owning_thread.h"

void Painter::MousePress(Mouse const& mouse)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::MousePress");
    mpStrokeSession->Press(mouse);
}

bool Painter::StartStroke()
{
    if (!mArtwork.mpBrushManager || !mArtwork.mpBrushManager->StartDrawing(GetViewTransform()))
        return false;
    emit DrawingStarted();
    return true;
}

void Painter::mousePressEvent() { mpStrokeSession->PressEvent(); }

void Painter::MouseMove(Coord2d<float> position, Mouse::TimePoint when)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::MouseMove");
    mpStrokeSession->Move(position, when);
}

void Painter::MouseRelease(Coord2d<float> position, int button)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::MouseRelease");
    mpStrokeSession->Release(position, button);
}

void Painter::AnnounceClick() { emit MouseClicked(); }

bool Painter::AskBeforeSecondStroke(Layer* layer) { return ask_before_second_stroke(this, layer); }

bool Painter::EditorHasPath() const { return mCanvasLinks.mpEditor && mCanvasLinks.mpEditor->GetPath(); }

void Painter::UseTracedColor(ColorA8 c)
{
    SetBasicColor(color_premultiplied_to_qcolor(ColorA8P(c.b, c.g, c.r, c.a)));
}

std::vector<ColorA8> Painter::FillColors() const { return mArtwork.mpPalette->GetGradientOrBasicColorAsVector(); }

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
    if (layer->IsLocked() && CurrentToolId() != ToolId::PICK_COLOR)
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

void Painter::FinishDrawing()
{
    StrokeSession* const session = mpStrokeSession.get();
    Exec([session] { session->FinishDrawing(); }, "");
}

void Painter::PrepareFluidTemp(Coord2d<float> position) { mpStrokeSession->PrepareFluidTemp(position); }

void Painter::CancelStroke() { mpStrokeSession->CancelStroke(); }

void Painter::CancelTouchStroke()
{
    StrokeSession* const session = mpStrokeSession.get();
    Exec([session] { session->CancelTouchStroke(); }, "");
}

void Painter::PostPointerRecord(PointerRecord const& record)
{
    // The record crosses as a value, to the session only.
    StrokeSession* const session = mpStrokeSession.get();
    if (record.touchCopy) {
        Coord2d<float> const at = record.position;
        Exec([session, at] { session->PrepareFluidTemp(at); }, "");
    }
    PushToEventsBuffer(EventsBuffer::Event(record.kind, [session, record] { session->ApplyPointerRecord(record); }));
}

void Painter::StartRotatingViewport()
{
    mRotatingViewport = true;
    if (mArtwork.mpBrushManager)
        mArtwork.mpBrushManager->mShowCursor = false;
}

void Painter::EndRotatingViewport() { mRotatingViewport = false; }
