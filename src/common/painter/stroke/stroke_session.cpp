#include "common/painter/stroke/stroke_session.h"

#include <QTabletEvent>

#include <algorithm>
#include <stdexcept>

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "brushes/brush_aquarelle.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/wacom_controller.h"
#include "debug/statistics_bunch.h"
#include "fluid/fluid.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/actions.h"
#include "undo/fluid_undo_recorder.h"

namespace {

// Events that run without waiting for a brush step: tablet data, tool
// selections, and moves while no brush draws.
bool is_quick(EventKind kind, bool drawing)
{
    return kind == EventKind::TABLET || kind == EventKind::TOOL_SELECTION || (kind == EventKind::MOVE && !drawing);
}

} // namespace

StrokeSession::StrokeSession(std::unique_ptr<ToolManager> const& tools, std::unique_ptr<LayerManager> const& layers,
                             std::unique_ptr<Fluid> const& fluid, Actions& actions,
                             std::unique_ptr<Canvas> const& canvas, std::unique_ptr<WacomController> const& wacom,
                             StrokeHost& host)
    : mTools(tools)
    , mLayers(layers)
    , mFluid(fluid)
    , mActions(actions)
    , mCanvas(canvas)
    , mWacom(wacom)
    , mHost(host)
{
}

StrokeSession::~StrokeSession() = default;

bool StrokeSession::IsBrushDrawing() const
{
    Brush* const brush = mTools ? mTools->mpActiveBrush.load() : nullptr;
    return brush && brush->IsDrawing();
}

ToolId::Enum StrokeSession::CurrentToolId() const { return mTools ? mTools->mActiveId.load() : ToolId::NONE; }

FluidUndoRecorder* StrokeSession::MakeFluidUndoRecorder()
{
    mpFluidUndoRecorder = std::make_unique<FluidUndoRecorder>(&mActions, mLayers.get(), mFluid.get());
    return mpFluidUndoRecorder.get();
}

bool StrokeSession::HasPendingFluidStroke() const
{
    return mpFluidUndoRecorder && mpFluidUndoRecorder->GetPendingAction();
}

void StrokeSession::DropFluidUndoRecorder() { mpFluidUndoRecorder.reset(); }

void StrokeSession::OpenActionBitmap(std::unique_ptr<ActionBrushStrokeBitmap> action)
{
    mpActionBrushStrokeBitmap = std::move(action);
}

void StrokeSession::DropActionBitmap() { mpActionBrushStrokeBitmap.reset(); }

bool StrokeSession::CloseActionBitmapAfterStep()
{
    if (!mpActionBrushStrokeBitmap || !mLayers)
        return false;
    mpActionBrushStrokeBitmap->AddBBox(mLayers->GetUpdateBox());
    Layer* const layer = mLayers->GetCurrentLayer();
    if (IsBrushDrawing() || !layer || layer->GetType() != LayerType::BITMAP)
        return false;
    FinishActionBitmap();
    return true;
}

void StrokeSession::FinishActionBitmap()
{
    std::unique_ptr<ActionBrushStrokeBitmap> action = std::move(mpActionBrushStrokeBitmap);
    if (!action)
        return;
    try {
        action->Finish();
    } catch (std::exception const&) {
        // Without its "before" state no step behind it could be undone
        // either; the action goes with the history.
        action.reset();
        mActions.Clear();
    }
    if (action)
        mActions.Add(action.release());
    UpdateOldSnapPix();
}

void StrokeSession::UpdateOldSnapPix()
{
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    if (layer->GetType() == LayerType::FLUID) {
        if (mpFluidUndoRecorder)
            mpFluidUndoRecorder->UpdateOldSnapPix();
    } else if (layer->GetType() == LayerType::BITMAP) {
        if (auto* const bitmap = dynamic_cast<LayerBitmap*>(layer))
            Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance().CopyFrom(bitmap->mpImage);
    }
}

void StrokeSession::UpdateOldSnapPix(BoundingBox<int> box)
{
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    if (layer->GetType() == LayerType::FLUID) {
        if (mpFluidUndoRecorder)
            mpFluidUndoRecorder->UpdateOldSnapPix(box);
    } else if (layer->GetType() == LayerType::BITMAP) {
        if (auto* const bitmap = dynamic_cast<LayerBitmap*>(layer))
            Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance().CopyBBoxFrom(bitmap->mpImage, box);
    }
}

bool StrokeSession::FluidCommitStepsTheSheet() const
{
    if (!mpFluidUndoRecorder || !mpFluidUndoRecorder->GetPendingAction() || IsBrushDrawing() || mPointerPressed)
        return false;
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    return layer && layer->GetType() == LayerType::FLUID && CurrentToolId() == ToolId::AQUARELLE_PAINT_ACRYLIC
           && mFluid && mFluid->GetFluidParameters()->GetBool(FluidParameterIds::mPaused)->mValue;
}

bool StrokeSession::UpdateActionFluid(Clock::time_point& committedSince)
{
    if (!mpFluidUndoRecorder || !mpFluidUndoRecorder->GetPendingAction())
        return false;
    bool const waiting = IsBrushDrawing() || mPointerPressed;
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    bool const wet = layer && layer->GetType() == LayerType::FLUID;
    if (FluidCommitStepsTheSheet())
        mFluid->Update(1);
    committedSince = Clock::now();
    mpFluidUndoRecorder->AfterBrushStep(waiting);
    return !waiting && wet && !mpFluidUndoRecorder->GetPendingAction();
}

std::optional<ColorA8> StrokeSession::TracedColor(Coord2d<float> position) const
{
    if (!mLayers || !mCanvas)
        return std::nullopt;
    Layer* const referential = mLayers->GetReferentialLayer();
    auto* const bitmap = dynamic_cast<LayerBitmap*>(referential);
    int const x = int(position.x), y = int(position.y);
    Image const* const image = mCanvas->GetImageConst();
    if (bitmap && referential->GetType() == LayerType::BITMAP && image && x >= 0 && y >= 0 && x < image->mWidth
        && y < image->mCount / std::max(1, image->mWidth)) {
        ColorA8 const c = bitmap->GetTracingColor(x, y);
        if (c.a > 5)
            return c;
    }
    return std::nullopt;
}

void StrokeSession::CancelStroke()
{
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    if (mpActionBrushStrokeBitmap && layer) {
        mpActionBrushStrokeBitmap->AddBBox(mLayers->GetUpdateBox());
        if (!IsBrushDrawing() && layer->GetType() == LayerType::BITMAP) {
            std::unique_ptr<ActionBrushStrokeBitmap> action = std::move(mpActionBrushStrokeBitmap);
            try {
                action->Finish();
                action->Undo();
            } catch (std::exception const&) {
                // Dropped silently; the snapshot is taken again below.
            }
            UpdateOldSnapPix();
        }
    }
    if (layer && layer->GetType() == LayerType::FLUID && mpFluidUndoRecorder)
        mpFluidUndoRecorder->CancelStroke();
}

void StrokeSession::CancelTouchStroke()
{
    mEvents.Clear();
    if (mTools)
        mTools->ForceStopDrawing();
    CancelStroke();
}

void StrokeSession::Press(Mouse const& mouse)
{
    mMouse = mouse;
    if (mHost.IsColorTracingEnabled()) {
        if (std::optional<ColorA8> const c = TracedColor(mMouse.mPos))
            mHost.UseTracedColor(*c);
    }
    PressEvent();
}

bool StrokeSession::StartStroke()
{
    // The brush starting now steps with this session's state, made afresh
    // by its start; a brush that drew before keeps nothing of that stroke.
    if (Brush* const brush = mTools ? mTools->mpActiveBrush.load() : nullptr)
        brush->UseStrokeState(&mStrokeState);
    return mHost.StartStroke();
}

void StrokeSession::PressEvent()
{
    // The icon is painted without undo; the canvas widget gives the pointer
    // in capture-canvas pixels.
    if (mHost.IsDrawingBrushIcon()) {
        if (mMouse.mButtons == Mouse::LEFT_BUTTON && mTools && mTools->mCanDraw && !IsBrushDrawing())
            StartStroke();
        mHost.AnnounceClick();
        return;
    }
    bool const drawing = IsBrushDrawing();
    bool const touch = mTouchCopyTaken;
    mTouchCopyTaken = false;
    Layer* const layer = mLayers ? mLayers->GetCurrentLayer() : nullptr;
    ToolId::Enum const tool = CurrentToolId();
    // A vector layer holds one stroke: a press for a second one asks first.
    if (mHost.AskBeforeSecondStroke(layer))
        return;
    bool const start = mMouse.mButtons == Mouse::LEFT_BUTTON && mTools && mTools->mCanDraw && layer
                       && !mHost.EditorHasPath() && tool != ToolId::CORONA
                       // The vector-stroke brush draws only through its editor.
                       && !(tool == ToolId::TINDRA && layer->GetType() == LayerType::EDITABLE)
                       && (layer->GetType() == LayerType::BITMAP || layer->GetType() == LayerType::FLUID);
    if (start) {
        Singleton<StatisticsBunch>::GetInstance().Clear();
        if (drawing) {
            // A press in a stroke's finishing tail carries that stroke on.
            if (auto* const wet = dynamic_cast<BrushAquarelle*>(mTools->mpActiveBrush.load()))
                wet->StopFinishTimer();
        } else if (StartStroke() && tool != ToolId::PICK_COLOR) {
            // The picker only reads the picture: no step of its own. The
            // water that flows while it is held goes into the next step.
            if (layer->GetType() == LayerType::FLUID) {
                UpdateAndAnnounceActionFluid();
                if (mpFluidUndoRecorder)
                    mpFluidUndoRecorder->StartStroke(touch);
            } else if (auto* const bitmap = dynamic_cast<LayerBitmap*>(layer)) {
                bool const fill = tool == ToolId::FILL;
                std::vector<ColorA8> const colors = fill ? mHost.FillColors() : std::vector<ColorA8>();
                // An action still open for a layer that was left goes unrecorded.
                OpenActionBitmap(
                    std::make_unique<ActionBrushStrokeBitmap>(bitmap->GetId(), mLayers.get(), fill ? 2 : 0, colors));
            }
        }
    }
    mHost.AnnounceClick();
}

void StrokeSession::Move(Coord2d<float> position, Mouse::TimePoint when) { mMouse.Move(position, when); }

void StrokeSession::Release(Coord2d<float> position, int button)
{
    mMouse.mButtons = Mouse::NO_BUTTON;
    mMouse.SetReleasePos(int(position.x), int(position.y));
    if (button != Mouse::LEFT_BUTTON)
        return;
    if (!IsBrushDrawing())
        return;
    mTools->StopDrawing();
}

void StrokeSession::ApplyPointerRecord(PointerRecord const& record)
{
    switch (record.kind) {
    case EventKind::PRESS:
        if (record.mouse)
            Press(*record.mouse);
        break;
    case EventKind::MOVE:
        Move(record.position, record.when);
        break;
    case EventKind::RELEASE:
        Release(record.position, record.button);
        break;
    default:
        break;
    }
    WacomController* const wacom = mWacom.get();
    if (record.pen && wacom)
        wacom->ProcessTabletEvent(record.pen->ToEvent());
    if (record.penLifted && wacom)
        wacom->ApplyPressure(0);
    ToolManager* const tools = mTools.get();
    Brush* const runOn = !tools                                                   ? nullptr
                         : record.runOn == PointerRecord::RunOn::END_SELECTED ? tools->mpSelectedBrush.load()
                         : record.runOn == PointerRecord::RunOn::END_ACTIVE   ? tools->mpActiveBrush.load()
                                                                              : nullptr;
    if (runOn)
        runOn->mNoPenInput = false;
}

void StrokeSession::FinishDrawing()
{
    mPointerPressed = false;
    mEvents.Clear();
    if (mTools)
        mTools->ForceStopDrawing();
    if (HasPendingFluidStroke())
        UpdateAndAnnounceActionFluid();
    else
        FinishActionBitmap();
}

void StrokeSession::PrepareFluidTemp(Coord2d<float> position)
{
    if (!mpFluidUndoRecorder)
        return;
    mpFluidUndoRecorder->TakeTouchCopy(position.x, position.y);
    mTouchCopyTaken = mpFluidUndoRecorder->GetTouchCopy() != nullptr;
}

void StrokeSession::RecordPointer(QString const& file)
{
    int const width = mCanvas ? mCanvas->GetWidth() : 0;
    int const height = mCanvas ? mCanvas->GetHeight() : 0;
    mReplay.Record(file, mHost.RecordedViewTransform(), width, height);
}

void StrokeSession::StartReplay(QString const& file)
{
    if (!mReplay.Load(file)) {
        mHost.ReplayEnded(false);
        return;
    }
    if (mCanvas && mReplay.WantsCanvas(mCanvas->GetWidth(), mCanvas->GetHeight())) {
        try {
            mHost.MakeCanvasForReplay(mReplay.GetRecorder().mWidth, mReplay.GetRecorder().mHeight);
        } catch (std::exception const& e) {
            mReplay.Refuse(e);
            mHost.ReplayEnded(false);
            return;
        }
    }
    mReplay.Begin(mHost.RecordedViewTransform());
}

void StrokeSession::ReplayStep()
{
    if (mReplay.Step(*this))
        mHost.ReplayEnded(true);
}

void StrokeSession::UpdateAndAnnounceActionFluid()
{
    Clock::time_point start;
    if (UpdateActionFluid(start))
        mHost.FluidCommitted(start);
}

bool StrokeSession::WaitsForPostedStrokeEvent()
{
    // A press or release posted to this thread has not reached the buffer:
    // a pass now would step the idle sheet (hundreds of milliseconds on a
    // large wet one) before the pass that takes it. Its landing wakes that
    // pass; the bound keeps an event that never lands from stopping them.
    if (mStrokeEventsPosted.load() <= 0 || !mEvents.IsEmpty() || IsBrushDrawing()) {
        mWaitingForPosted = false;
        return false;
    }
    Clock::time_point const now = Clock::now();
    if (!mWaitingForPosted) {
        mWaitingForPosted = true;
        mWaitedForPostedSince = now;
    }
    return now - mWaitedForPostedSince < kPostedEventWait;
}

bool StrokeSession::StrokeEventOnItsWay() const
{
    // Past the bound that passes wait for it, an event that never landed
    // holds nothing back.
    return mStrokeEventsPosted.load() > 0
           && (!mWaitingForPosted || Clock::now() - mWaitedForPostedSince < kPostedEventWait);
}

bool StrokeSession::HoldsFluidPicture() const { return StrokeEventOnItsWay() && !IsBrushDrawing(); }

void StrokeSession::CatchUpFluidPicture()
{
    if (!mFluid || !mFluid->IsPictureHeld())
        return;
    // A press behind hover moves is still to be taken first.
    if (StrokeEventOnItsWay() || mEvents.Holds(EventKind::PRESS))
        return;
    mFluid->CatchUpPicture();
    if (mLayers)
        mLayers->Update(true);
}

void StrokeSession::WakeForEvent(EventKind kind)
{
    if (is_quick(kind, IsBrushDrawing()))
        return;
    mHost.WakePass();
}

void StrokeSession::TakeQueuedBrushSteps(AffineTransformMapper const& view)
{
    ToolId::Enum const tool = CurrentToolId();
    // Those tools and the transform overlay drain the whole buffer at the
    // pass start; a replay brings its pointer states without events.
    if (!mTools || tool == ToolId::PICK_COLOR || tool == ToolId::AQUARELLE_BLOW || mHost.DrainsEventsAtPassStart()
        || mReplay.IsReplaying())
        return;
    // A stroke that ended here closes in this pass; what comes after it
    // (the next press) waits for the next one.
    while (IsBrushDrawing() && ProcessEventsBuffer(false)) {
        RecordStep();
        mHost.BeforeQueuedBrushStep();
        mTools->Update(view);
    }
}

bool StrokeSession::ProcessEventsBuffer(bool drainAll)
{
    bool taken = false;
    EventsBuffer::Event event;
    for (;;) {
        for (;;) {
            EventKind const kind = mEvents.FrontKind();
            if (kind == EventKind::NONE || !is_quick(kind, IsBrushDrawing()) || !mEvents.Pop(event))
                break;
            event.mFunction();
        }
        if (drainAll && mEvents.FrontKind() == EventKind::RELEASE) {
            // A release at the front of a drained buffer waits for one call:
            // the brush gets one more step with the samples before it.
            if (!mReleaseHeldBack) {
                mReleaseHeldBack = true;
                return taken;
            }
            mReleaseHeldBack = false;
        }
        if (!mEvents.Pop(event))
            return taken;
        taken = true;
        event.mFunction();
        for (;;) {
            EventKind const kind = mEvents.FrontKind();
            if (kind == EventKind::NONE || !is_quick(kind, IsBrushDrawing()) || !mEvents.Pop(event))
                break;
            event.mFunction();
        }
        if (!drainAll)
            return true;
    }
}
