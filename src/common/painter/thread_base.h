#pragma once

#include <QThread>
#include <QTimer>

#include <atomic>
#include <string>

#include "parameters/qmutex_log.h"

// A background thread with the start, stop and restart protocol of the
// repaint threads: a restart and a stop request, a block count that keeps
// it from starting while somebody waits for it, and a one-second processing
// timer that restarts the work after a quiet second. Derived threads supply
// run.
//
// mMutex guards the requests and the block count; WaitForStop never waits
// while holding it. The timer lives in the thread that built the object and
// is touched only there.
class ThreadBase : public QThread
{
    Q_OBJECT

public:
    explicit ThreadBase(QObject* parent = nullptr);
    // Stops the thread first. A derived thread whose run uses members of its
    // own stops it in its own destructor, before they go.
    ~ThreadBase() override;

    // Starts the thread unless blocked; a running thread picks the request up itself.
    void StartProcessing();
    // Asks the running pass to end and waits until run has returned; on an
    // idle thread the request stays set until the next start.
    void WaitForStop();
    // release false adds a block (and stops a running thread), true removes one.
    void BlockProcessing(bool release);
    virtual void ResumeProcessing();
    // Whether a request may cut the running pass short.
    virtual bool CanRestartByStartCall();
    // Restarts the one-second single shot, from any thread.
    void RestartProcessingTimer();
    bool IsProcessingTimerPending() const;
    void PostponeProcessing();
    // The thread has been started and run has not decided to leave yet.
    bool IsWorking() const { return mWorking; }

    mutable QMutexLog mMutex;
    std::atomic<bool> mRestartRequested{false};
    std::atomic<bool> mStopRequested{false};
    int mBlockCount = 0;
    QTimer mProcessingTimer;
    std::atomic<bool> mProcessingTimerPending{false};
    std::string mName;

protected slots:
    void OnProcessingTimeout();
    void RestartProcessingTimer_impl();

protected:
    // Under mMutex: run is about to return, so the next start starts a new run.
    void MarkLeaving() { mWorking = false; }

private:
    std::atomic<bool> mWorking{false};
};
