#include "common/painter/painter.h"

#include <QTabletEvent>

#include <optional>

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
#include "common/painter/stroke_session.h"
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

namespace {

bool editor_has_path(Editor* editor) { return editor && editor->GetPath(); }

} // namespace

void Painter::MousePress(Mouse const& mouse)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::MousePress");
    mMouse = mouse;
    if (mColorTracingEnabled) {
        if (std::optional<ColorA8> const c = mpStrokeSession->TracedColor(mMouse.mPos))
            SetBasicColor(color_premultiplied_to_qcolor(ColorA8P(c->b, c->g, c->r, c->a)));
    }
    mousePressEvent();
}

bool Painter::StartStroke()
{
    if (!mpBrushManager || !mpBrushManager->StartDrawing(GetViewTransform()))
        return false;
    emit DrawingStarted();
    return true;
}

void Painter::mousePressEvent()
{
    // The icon is painted without undo; the canvas widget gives the pointer
    // in capture-canvas pixels.
    if (IsDrawingBrushIcon()) {
        if (mMouse.mButtons == Mouse::LEFT_BUTTON && mpBrushManager && mpBrushManager->mCanDraw && !IsBrushDrawing())
            StartStroke();
        emit MouseClicked();
        return;
    }
    bool const drawing = IsBrushDrawing();
    bool const touch = mTouchCopyTaken;
    mTouchCopyTaken = false;
    Layer* const layer = mpLayerManager ? mpLayerManager->GetCurrentLayer() : nullptr;
    ToolId::Enum const tool = CurrentToolId();
    // A vector layer holds one stroke: a press for a second one asks first.
    if (ask_before_second_stroke(this, layer))
        return;
    bool const start = mMouse.mButtons == Mouse::LEFT_BUTTON && mpBrushManager && mpBrushManager->mCanDraw && layer
                       && !editor_has_path(mpEditor) && tool != ToolId::CORONA
                       // The vector-stroke brush draws only through its editor.
                       && !(tool == ToolId::TINDRA && layer->GetType() == LayerType::EDITABLE)
                       && (layer->GetType() == LayerType::BITMAP || layer->GetType() == LayerType::FLUID);
    if (start) {
        Singleton<StatisticsBunch>::GetInstance().Clear();
        if (drawing) {
            // A press in a stroke's finishing tail carries that stroke on.
            if (auto* const wet = dynamic_cast<BrushAquarelle*>(mpBrushManager->mpActiveBrush.load()))
                wet->StopFinishTimer();
        } else if (StartStroke() && tool != ToolId::PICK_COLOR) {
            // The picker only reads the picture: no step of its own. The
            // water that flows while it is held goes into the next step.
            if (layer->GetType() == LayerType::FLUID) {
                UpdateActionFluid();
                if (mpStrokeSession->GetFluidUndoRecorder())
                    mpStrokeSession->GetFluidUndoRecorder()->StartStroke(touch);
            } else if (auto* const bitmap = dynamic_cast<LayerBitmap*>(layer)) {
                bool const fill = tool == ToolId::FILL;
                std::vector<ColorA8> const colors = fill ? mpPalette->GetGradientOrBasicColorAsVector()
                                                         : std::vector<ColorA8>();
                // An action still open for a layer that was left goes unrecorded.
                mpStrokeSession->OpenActionBitmap(std::make_unique<ActionBrushStrokeBitmap>(
                    bitmap->GetId(), mpLayerManager.get(), fill ? 2 : 0, colors));
            }
        }
    }
    emit MouseClicked();
}

void Painter::MouseMove(Coord2d<float> position, Mouse::TimePoint when)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::MouseMove");
    mMouse.Move(position, when);
}

void Painter::MouseRelease(Coord2d<float> position, int button)
{
    VELLORA_ASSERT_OWNING_THREAD(this, "Painter::MouseRelease");
    mMouse.mButtons = Mouse::NO_BUTTON;
    mMouse.SetReleasePos(int(position.x), int(position.y));
    if (button != Mouse::LEFT_BUTTON)
        return;
    if (!IsBrushDrawing())
        return;
    mpBrushManager->StopDrawing();
}

void Painter::UpdateCanDraw()
{
    // The icon is drawn whatever the artwork's layer allows.
    if (IsDrawingBrushIcon()) {
        if (mpBrushManager)
            mpBrushManager->mCanDraw = true;
        return;
    }
    auto* const layer = mpLayerManager ? dynamic_cast<LayerBitmap*>(mpLayerManager->GetCurrentLayer()) : nullptr;
    if (!layer || !mpBrushManager)
        return;
    bool enabled = false;
    if (layer->IsLocked() && CurrentToolId() != ToolId::PICK_COLOR)
        enabled = false;
    else if (layer->IsVisible())
        enabled = !IsTransformOverlayVisible();
    mpBrushManager->mCanDraw = enabled;
}

void Painter::UpdateBrushTargets()
{
    if (!mpBrushManager)
        return;
    if (IsDrawingBrushIcon()) {
        ImageOneFrameTindra* const frame = mpGuiNewBrushIcon->GetCaptureFrame();
        mpBrushManager->SetImageOneFrame(frame);
        if (mpBrushTindra)
            mpBrushTindra->SetImageOneFrame(frame);
        mpBrushManager->SetImage(mpGuiNewBrushIcon->GetCaptureCanvas()->GetImage());
        return;
    }
    if (mpImageOneFrame)
        mpBrushManager->SetImageOneFrame(mpImageOneFrame.get());
    // The Tindra brush never paints through the shared frame; until its
    // tool is picked it has none.
    if (mpImageOneFrameTindra)
        PrepareImageOneFrameTindra();
    else if (mpBrushTindra)
        mpBrushTindra->SetImageOneFrame(nullptr);
    auto* const layer = mpLayerManager ? dynamic_cast<LayerBitmap*>(mpLayerManager->GetCurrentLayer()) : nullptr;
    if (layer)
        mpBrushManager->SetImage(layer->mpImage);
}

ImageOneFrameTindra* Painter::PrepareImageOneFrameTindra()
{
    if (!mpBrushTindra || !mpCanvas)
        return nullptr;
    int const width = mpCanvas->GetWidth();
    int const height = mpCanvas->GetHeight();
    if (!mpImageOneFrameTindra)
        mpImageOneFrameTindra = std::make_unique<ImageOneFrameTindra>(width, height, mpPalette.get());
    else if (mpImageOneFrameTindra->mWidth != width || mpImageOneFrameTindra->mHeight != height)
        mpImageOneFrameTindra->Resize(width, height);
    mpBrushTindra->SetImageOneFrame(mpImageOneFrameTindra.get());
    return mpImageOneFrameTindra.get();
}

void Painter::FinishDrawing()
{
    Exec([this] {
        mpStrokeSession->SetPointerPressed(false);
        mEventsBuffer.Clear();
        if (mpBrushManager)
            mpBrushManager->ForceStopDrawing();
        if (mpStrokeSession->HasPendingFluidStroke())
            UpdateActionFluid();
        else
            FinishActionBitmap();
    }, "");
}

void Painter::PrepareFluidTemp(Coord2d<float> position)
{
    if (!mpStrokeSession->GetFluidUndoRecorder())
        return;
    mpStrokeSession->GetFluidUndoRecorder()->TakeTouchCopy(position.x, position.y);
    mTouchCopyTaken = mpStrokeSession->GetFluidUndoRecorder()->GetTouchCopy() != nullptr;
}

void Painter::CancelStroke() { mpStrokeSession->CancelStroke(); }

void Painter::CancelTouchStroke()
{
    Exec([this] {
        mEventsBuffer.Clear();
        if (ToolManager* const tools = GetBrushManager())
            tools->ForceStopDrawing();
        CancelStroke();
    }, "");
}

void Painter::PostPointerRecord(PointerRecord const& record)
{
    if (record.touchCopy) {
        Coord2d<float> const at = record.position;
        Exec([this, at] { PrepareFluidTemp(at); }, "");
    }
    PushToEventsBuffer(EventsBuffer::Event(record.kind, [this, record] { ApplyPointerRecord(record); }));
}

void Painter::ApplyPointerRecord(PointerRecord const& record)
{
    switch (record.kind) {
    case EventKind::PRESS:
        if (record.mouse)
            MousePress(*record.mouse);
        break;
    case EventKind::MOVE:
        MouseMove(record.position, record.when);
        break;
    case EventKind::RELEASE:
        MouseRelease(record.position, record.button);
        break;
    default:
        break;
    }
    WacomController* const wacom = GetWacomController();
    if (record.pen && wacom)
        wacom->ProcessTabletEvent(record.pen->ToEvent());
    if (record.penLifted && wacom)
        wacom->ApplyPressure(0);
    ToolManager* const tools = GetBrushManager();
    Brush* const runOn = !tools                                                   ? nullptr
                         : record.runOn == PointerRecord::RunOn::END_SELECTED ? tools->mpSelectedBrush.load()
                         : record.runOn == PointerRecord::RunOn::END_ACTIVE   ? tools->mpActiveBrush.load()
                                                                              : nullptr;
    if (runOn)
        runOn->mNoPenInput = false;
}

void Painter::StartRotatingViewport()
{
    mRotatingViewport = true;
    if (mpBrushManager)
        mpBrushManager->mShowCursor = false;
}

void Painter::EndRotatingViewport() { mRotatingViewport = false; }
