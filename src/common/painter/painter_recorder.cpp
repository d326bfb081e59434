#include "common/painter/painter.h"

#include <QTimer>

#include <stdexcept>

#include "common/painter/artwork_memory.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/stroke/mouse_recorder.h"
#include "common/painter/viewport/viewport.h"
#include "common/core/messages.h"
#include "debug/debug_log.h"
#include "parameters/diagnostics.h"

AffineTransformParams Painter::GetViewTransformParams() const
{
    if (!mArtwork.mpViewport)
        return AffineTransformParams();
    QMutexLocker lock(&mArtwork.mpViewport->mMutex);
    return mArtwork.mpViewport->mViewMapper.Compose(mArtwork.mpViewport->mGestureMapper);
}

bool Painter::IsReplayingMouse() const
{
    return mpMouseRecorder && mpMouseRecorder->mState == MouseRecorder::REPLAYING;
}

void Painter::RecordMouse(QString file)
{
    Exec([this, file] {
        MouseRecorder& recorder = *mpMouseRecorder;
        if (recorder.mState != MouseRecorder::IDLE) {
            recorder.mState = MouseRecorder::IDLE;
            QString error;
            if (!recorder.Save(file, &error))
                print_warning(error.toStdString());
            return;
        }
        recorder.mTransform = GetViewTransformParams();
        recorder.mWidth = mArtwork.mpCanvas ? mArtwork.mpCanvas->GetWidth() : 0;
        recorder.mHeight = mArtwork.mpCanvas ? mArtwork.mpCanvas->GetHeight() : 0;
        recorder.mState = MouseRecorder::RECORDING;
        recorder.mSamples.clear();
    }, "");
}

void Painter::RecordMouse() { RecordMouse(mMouseRecordFileName); }

void Painter::ReplayMouse(QString file)
{
    ExecBeforeMainLoop([this, file] { ReplayMouse_Process(file); }, false);
}

void Painter::ReplayMouse() { ReplayMouse(mMouseRecordFileName); }

void Painter::ReplayMouse_Process(QString const& file)
{
    MouseRecorder& recorder = *mpMouseRecorder;
    recorder.mState = MouseRecorder::IDLE;
    QString error;
    bool const loaded = recorder.Load(file, &error);
    if (!loaded) {
        // Nothing is replayed; a run from the command line still ends.
        mMouseReplayFailed = true;
        show_warning(error);
        emit ReplayMouseFinished();
        return;
    }
    if (!error.isEmpty())
        print_warning(error.toStdString());
    Canvas const* const canvas = mArtwork.mpCanvas.get();
    if (canvas && (recorder.mWidth != canvas->GetWidth() || recorder.mHeight != canvas->GetHeight())) {
        try {
            // Refused before the set-up allocates anything.
            QString const refusal = ArtworkMemory::Refusal(recorder.mWidth, recorder.mHeight, 1);
            if (!refusal.isEmpty())
                throw std::runtime_error(refusal.toStdString());
            SetupNewArtwork(float(recorder.mWidth), float(recorder.mHeight), [] {}, false);
        } catch (std::exception const& e) {
            recorder.mSamples.clear();
            mMouseReplayFailed = true;
            show_exception_error(e, tr("Unable to set up the canvas for the pointer recording."));
            emit ReplayMouseFinished();
            return;
        }
    }
    mMouseReplayFailed = false;
    recorder.mTransform = GetViewTransformParams();
    recorder.mReplayIndex = 0;
    recorder.mState = MouseRecorder::REPLAYING;
    mMouseReplaySteps = 0;
    mMouseReplayStart = Clock::now();
    mMouseReplayStarted = true;
    mMouseReplayStopped = false;
}

void Painter::ReplayMouseStep()
{
    MouseRecorder& recorder = *mpMouseRecorder;
    if (recorder.mState != MouseRecorder::REPLAYING)
        return;
    ++mMouseReplaySteps;
    if (recorder.mReplayIndex < int(recorder.mSamples.size())) {
        Mouse sample = recorder.mSamples[std::size_t(recorder.mReplayIndex++)];
        sample.mTimeMove = sample.mTimePress = Mouse::Clock::now();
        int const current = mpStrokeSession->GetMouse().mButtons;
        // A change of the button state is a press or a release, so that the
        // replay starts and ends strokes as the recorded pointer did.
        if (current == Mouse::NO_BUTTON && sample.mButtons != Mouse::NO_BUTTON) {
            MousePress(sample);
        } else if (current != Mouse::NO_BUTTON && sample.mButtons == Mouse::NO_BUTTON) {
            sample.mButtons = current;
            mpStrokeSession->GetMouse() = sample;
            MouseRelease(sample.mPos, current);
        } else {
            mpStrokeSession->GetMouse() = sample;
        }
        return;
    }
    recorder.mState = MouseRecorder::IDLE;
    mMouseReplaySeconds = std::chrono::duration<float>(Clock::now() - mMouseReplayStart).count();
    mMouseReplayStopped = true;
    QString const rule(50, '-');
    debug_log_line(__FILE__, __LINE__, rule);
    debug_log_line(__FILE__, __LINE__,
                   QString("MouseRecorder replaying finished (time:%1)").arg(double(mMouseReplaySeconds)));
    debug_log_line(__FILE__, __LINE__, rule);
    emit ReplayMouseFinished();
    if (mLoop.mpTimer)
        StartPeriodicUpdate();
}

void Painter::RecordMouseStep()
{
    if (mpMouseRecorder->mState == MouseRecorder::RECORDING)
        mpMouseRecorder->mSamples.push_back(mpStrokeSession->GetMouse());
}
