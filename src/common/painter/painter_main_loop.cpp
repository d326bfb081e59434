#include "common/painter/painter.h"

#include <QTimer>

#include <stdexcept>

#include "common/painter/corona_repaint_driver.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/mouse_pos_buffer.h"
#include "common/painter/tools/tool_manager.h"
#include "debug/statistics_bunch.h"
#include "fluid/fluid.h"
#include "parameters/diagnostics.h"
#include "parameters/singleton.h"
#include "undo/action_brush_stroke_bitmap.h"
#include "undo/fluid_undo_recorder.h"

namespace {

StatisticsBunch& global_statistics() { return Singleton<StatisticsBunch>::GetInstance(); }

float seconds_since(Painter::Clock::time_point since)
{
    return std::chrono::duration<float>(Painter::Clock::now() - since).count();
}

// Set while a pass runs the remaining passes of a replay, which must not
// do so again.
bool sInReplayPasses = false;

} // namespace

void Painter::Record(char const* name, Clock::time_point since)
{
    std::string key(name);
    if (mpStrokeSession->IsBrushDrawing())
        key += "_d";
    mpStatistics->Add(key, seconds_since(since));
}

void Painter::Update()
{
    WaitForFluidCapture();
    // Whatever a paused painter is asked for reads the pictures whole.
    if (mLoop.mPauseControl.Count() > 0)
        mpStrokeSession->CatchUpFluidPicture();
    if (mLoop.mPauseControl.TickPaused())
        return;
    if (mpStrokeSession->WaitsForPostedStrokeEvent())
        return;
    if (!mLoop.mMainLoopMutex.tryLock()) {
        global_statistics().Add("count_main_loop_locked", 1.0f);
        return;
    }
    if (mLoop.mCoreInitialized) {
        Clock::time_point const start = Clock::now();
        MainLoop();
        Record("timer_main_loop", start);
        // From the set-up's start to the end of its first pass: how long an
        // open takes until the artwork can be painted on.
        if (mLoop.mSetupAwaitingPass) {
            PRINT_TIMING_LINE("first pass after the set-up", *mLoop.mSetupAwaitingPass);
            mLoop.mSetupAwaitingPass.reset();
        }
    }
    mLoop.mMainLoopMutex.unlock();
    // What the pass left (the press after a stroke it closed, a release
    // held back) gets the next pass now.
    EventKind const kind = mpStrokeSession->GetEventsBuffer().FrontKind();
    if (mLoop.mCoreInitialized && kind != EventKind::NONE)
        mpStrokeSession->WakeForEvent(kind);
}

void Painter::WaitForFluidCapture()
{
    FluidUndoRecorder* const recorder = mpStrokeSession->GetFluidUndoRecorder();
    if (!recorder)
        return;
    Clock::time_point const start = Clock::now();
    if (recorder->WaitForCapture())
        mpStatistics->Add("timer_fluid_capture_wait", seconds_since(start));
}

float Painter::AddFrameTime(float ms)
{
    mLoop.mFrameTimes[mLoop.mFrameTimesPos] = ms;
    mLoop.mFrameTimesPos = (mLoop.mFrameTimesPos + 1) % 10;
    if (mLoop.mFrameTimesCount <= 9)
        ++mLoop.mFrameTimesCount;
    float sum = 0;
    for (int i = 0; i < mLoop.mFrameTimesCount; ++i)
        sum += mLoop.mFrameTimes[i];
    float const average = float(double(sum) / double(mLoop.mFrameTimesCount));
    return 1000.0f / average;
}

bool Painter::ProcessEventsBuffer(bool drainAll) { return mpStrokeSession->ProcessEventsBuffer(drainAll); }

void Painter::MainLoop()
{
    if (!mLoop.mCoreInitialized)
        return;
    PointerReplay& replay = mpStrokeSession->GetReplay();
    if (replay.IsReplaying() && !sInReplayPasses) {
        // The rest of a replay runs now, one pass per sample, back to back.
        // Every pass reaches the replay step, so the bound only guards
        // against a pass that returns before it.
        sInReplayPasses = true;
        std::size_t passes = replay.GetRecorder().mSamples.size() + 2;
        while (replay.IsReplaying() && passes-- > 0)
            MainLoop();
        if (replay.IsReplaying()) {
            replay.SkipToEnd();
            ReplayMouseStep();
        }
        sInReplayPasses = false;
    }
    Clock::time_point const passStart = Clock::now();

    WaitForFluidCapture();
    mLoop.mBeforeMainLoopEvents.Process();
    // Left by the idle step a press came during, now that the pass of the
    // press has shown its paint.
    mpStrokeSession->CatchUpFluidPicture();

    Clock::time_point const now = Clock::now();
    float const ms = float(std::chrono::duration_cast<std::chrono::nanoseconds>(now - mLoop.mLastFrameTime).count()
                           / 1000000);
    float const fps = AddFrameTime(ms);
    mLoop.mLastFrameTime = Clock::now();
    emit FpsChanged(fps);

    ToolId::Enum const tool = mpStrokeSession->CurrentToolId();
    if (tool == ToolId::PICK_COLOR || tool == ToolId::AQUARELLE_BLOW) {
        ProcessEventsBuffer(true);
    } else {
        bool const overlay = IsTransformOverlayVisible();
        bool const taken = ProcessEventsBuffer(overlay);
        // A replay brings its pointer states without events.
        if (!overlay && !taken && mpStrokeSession->IsBrushDrawing() && !replay.IsReplaying())
            return;
    }

    emit MainLoopBegin();
    Record("timer_main_loop_part1", passStart);
    Clock::time_point const part2 = Clock::now();

    ReplayMouseStep();
    mpStrokeSession->RecordStep();

    if (mArtwork.mpMousePosBuffer)
        mArtwork.mpMousePosBuffer->Push(mpStrokeSession->GetMouse().mPos);
    if (mRepaintWholeCanvas && mArtwork.mpLayerManager)
        mArtwork.mpLayerManager->RequestFullRedraw();

    mLoop.mFluidStrokeUpdated = false;
    UpdateBrushStep();

    Clock::time_point const part23 = Clock::now();
    if (mpStrokeSession->CloseActionBitmapAfterStep())
        mpStatistics->Add(global_statistics());
    Record("timer_main_loop_part23", part23);

    Clock::time_point const part231 = Clock::now();
    // A stroke whose commit steps the sheet once more closes here, after
    // the compositing; the others closed before it, in the brush step.
    if (!mLoop.mFluidStrokeUpdated)
        UpdateActionFluid();
    Record("timer_main_loop_part231", part231);

    Clock::time_point const part25 = Clock::now();
    if (!mpCoronaRepaint)
        mpCoronaRepaint = std::make_unique<CoronaRepaintDriver>(this);
    mpCoronaRepaint->Poll();
    Record("timer_main_loop_part25", part25);
    Record("timer_main_loop_part2", part2);

    Clock::time_point const part3 = Clock::now();
    Record("timer_main_loop_part3", part3);
    emit MainLoopEnd();
    Record("timer_main_loop_part3", part3);
}

void Painter::FinishActionBitmap() { mpStrokeSession->FinishActionBitmap(); }

void Painter::UpdateOldSnapPix() { mpStrokeSession->UpdateOldSnapPix(); }

void Painter::UpdateOldSnapPix(BoundingBox<int> box) { mpStrokeSession->UpdateOldSnapPix(box); }

void Painter::UpdateActionFluid() { mpStrokeSession->UpdateAndAnnounceActionFluid(); }

void Painter::FluidCommitted(Clock::time_point since)
{
    Record("timer_fluid_commit", since);
    mpStatistics->Add(global_statistics());
}

bool Painter::DrainsEventsAtPassStart() const { return IsTransformOverlayVisible(); }

void Painter::BeforeQueuedBrushStep()
{
    if (mArtwork.mpMousePosBuffer)
        mArtwork.mpMousePosBuffer->Push(mpStrokeSession->GetMouse().mPos);
}

void Painter::WakePass()
{
    if (!mLoop.mpWakeTimer || mLoop.mpWakeTimer->isActive() || !mLoop.mpTimer || !mLoop.mpTimer->isActive())
        return;
    mLoop.mpWakeTimer->start();
}
