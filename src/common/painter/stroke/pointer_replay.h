#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <exception>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/stroke/mouse_recorder.h"

class StrokeSession;

// The pointer recording and its replay: the recorder, the file a recording
// goes to by default, and the figures of the replay in progress or the last
// one. Owned by the stroke session; painter thread, the failed flag aside.
class PointerReplay
{
public:
    using Clock = std::chrono::steady_clock;

    // The timing of a replay: from its start to the step that finished it.
    struct Timer
    {
        Clock::time_point start{};
        float seconds = 0;
        bool started = false;
        bool stopped = false;
    };

    // Idle: starts recording over a canvas of the size, seen through the
    // view. Recording or replaying: stops, and saves the samples to file.
    void Record(QString const& file, AffineTransformParams const& view, int width, int height);
    // A replay's start, in three: the file loaded (a recording in progress
    // is dropped; false, the reason shown, when nothing can be replayed),
    // the canvas made the recording's size when it differs (a size that
    // cannot be had is shown by Refuse), then the replay begun over the
    // view of that canvas.
    bool Load(QString const& file);
    bool WantsCanvas(int width, int height) const;
    void Refuse(std::exception const& e);
    void Begin(AffineTransformParams const& view);
    // One replayed sample as the session's pointer state, a press or a
    // release where the buttons change. True when this step finished the
    // replay.
    bool Step(StrokeSession& session);
    // The pointer state of the pass, while recording.
    void RecordStep(Mouse const& mouse);
    // The rest of the replay skipped: the next step finishes it.
    void SkipToEnd() { mRecorder.mReplayIndex = int(mRecorder.mSamples.size()); }

    bool IsReplaying() const { return mRecorder.mState == MouseRecorder::REPLAYING; }
    MouseRecorder const& GetRecorder() const { return mRecorder; }
    int GetSteps() const { return mSteps; }
    Timer const& GetTimer() const { return mTimer; }
    // The last replay asked for could not start (its file was unreadable or
    // its canvas could not be had). Any thread.
    bool Failed() const { return mFailed; }

    // Where RecordMouse and ReplayMouse without a name go.
    QString mRecordFileName = "mouse_recorder.dat";

private:
    MouseRecorder mRecorder;
    Timer mTimer;
    // Replay steps run since the last replay started.
    int mSteps = 0;
    std::atomic<bool> mFailed{false};
};
