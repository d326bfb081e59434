#include "common/painter/stroke/pointer_replay.h"

#include <QCoreApplication>

#include "common/core/messages.h"
#include "common/painter/stroke/stroke_session.h"
#include "debug/debug_log.h"
#include "parameters/diagnostics.h"

void PointerReplay::Record(QString const& file, AffineTransformParams const& view, int width, int height)
{
    if (mRecorder.mState != MouseRecorder::IDLE) {
        mRecorder.mState = MouseRecorder::IDLE;
        QString error;
        if (!mRecorder.Save(file, &error))
            print_warning(error.toStdString());
        return;
    }
    mRecorder.mTransform = view;
    mRecorder.mWidth = width;
    mRecorder.mHeight = height;
    mRecorder.mState = MouseRecorder::RECORDING;
    mRecorder.mSamples.clear();
}

bool PointerReplay::Load(QString const& file)
{
    mRecorder.mState = MouseRecorder::IDLE;
    QString error;
    if (!mRecorder.Load(file, &error)) {
        // Nothing is replayed; a run from the command line still ends.
        mFailed = true;
        show_warning(error);
        return false;
    }
    if (!error.isEmpty())
        print_warning(error.toStdString());
    return true;
}

bool PointerReplay::WantsCanvas(int width, int height) const
{
    return mRecorder.mWidth != width || mRecorder.mHeight != height;
}

void PointerReplay::Refuse(std::exception const& e)
{
    mRecorder.mSamples.clear();
    mFailed = true;
    show_exception_error(
        e, QCoreApplication::translate("Painter", "Unable to set up the canvas for the pointer recording."));
}

void PointerReplay::Begin(AffineTransformParams const& view)
{
    mFailed = false;
    mRecorder.mTransform = view;
    mRecorder.mReplayIndex = 0;
    mRecorder.mState = MouseRecorder::REPLAYING;
    mSteps = 0;
    mTimer.start = Clock::now();
    mTimer.started = true;
    mTimer.stopped = false;
}

bool PointerReplay::Step(StrokeSession& session)
{
    if (mRecorder.mState != MouseRecorder::REPLAYING)
        return false;
    ++mSteps;
    if (mRecorder.mReplayIndex < int(mRecorder.mSamples.size())) {
        Mouse sample = mRecorder.mSamples[std::size_t(mRecorder.mReplayIndex++)];
        sample.mTimeMove = sample.mTimePress = Mouse::Clock::now();
        Mouse& mouse = session.GetMouse();
        int const current = mouse.mButtons;
        // A change of the button state is a press or a release, so that the
        // replay starts and ends strokes as the recorded pointer did.
        if (current == Mouse::NO_BUTTON && sample.mButtons != Mouse::NO_BUTTON) {
            session.Press(sample);
        } else if (current != Mouse::NO_BUTTON && sample.mButtons == Mouse::NO_BUTTON) {
            sample.mButtons = current;
            mouse = sample;
            session.Release(sample.mPos, current);
        } else {
            mouse = sample;
        }
        return false;
    }
    mRecorder.mState = MouseRecorder::IDLE;
    mTimer.seconds = std::chrono::duration<float>(Clock::now() - mTimer.start).count();
    mTimer.stopped = true;
    QString const rule(50, '-');
    debug_log_line(__FILE__, __LINE__, rule);
    debug_log_line(__FILE__, __LINE__,
                   QString("MouseRecorder replaying finished (time:%1)").arg(double(mTimer.seconds)));
    debug_log_line(__FILE__, __LINE__, rule);
    return true;
}

void PointerReplay::RecordStep(Mouse const& mouse)
{
    if (mRecorder.mState == MouseRecorder::RECORDING)
        mRecorder.mSamples.push_back(mouse);
}
