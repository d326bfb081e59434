#include "parameters/painter_pause_control.h"

#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <atomic>

#include "parameters/exec_in_thread.h"
#include "parameters/qmutex_log.h"

struct PainterPauseControl::State
{
    QMutexLog mMutex{"Painter_pause_mutex", QMutex::NonRecursive};
    QWaitCondition mCondition;
    std::atomic<int> mCount{0};
    // Written under the mutex on the painter thread, read by waiting pauses.
    QPointer<QTimer> mpTimer;
    bool mTimerActive = false;

    void Start()
    {
        QMutexLocker lock(&mMutex);
        if (!mpTimer)
            return;
        mpTimer->start();
        mTimerActive = true;
    }
};

PainterPauseControl::PainterPauseControl()
    : mState(std::make_shared<State>())
{
}

PainterPauseControl::~PainterPauseControl()
{
    QMutexLocker lock(&mState->mMutex);
    mState->mTimerActive = false;
    mState->mCondition.wakeAll();
}

void PainterPauseControl::SetTimer(QTimer* timer)
{
    if (timer) {
        // A timer deleted without being unset must not leave pauses waiting.
        std::shared_ptr<State> state = mState;
        QObject::connect(timer, &QObject::destroyed, [state, timer] {
            QMutexLocker lock(&state->mMutex);
            if (state->mpTimer && state->mpTimer != timer)
                return;
            state->mTimerActive = false;
            state->mCondition.wakeAll();
        });
    }
    QMutexLocker lock(&mState->mMutex);
    mState->mpTimer = timer;
    mState->mTimerActive = timer && timer->isActive();
    if (!mState->mTimerActive)
        mState->mCondition.wakeAll();
}

void PainterPauseControl::StartTimer() { mState->Start(); }

void PainterPauseControl::Pause(QThread* painter_thread, std::function<void()> const& whileWaiting)
{
    std::shared_ptr<State> const state = mState;
    QMutexLocker lock(&state->mMutex);
    ++state->mCount;
    if (QThread::currentThread() == painter_thread)
        return;
    while (state->mTimerActive) {
        if (!whileWaiting) {
            state->mCondition.wait(&state->mMutex);
            continue;
        }
        if (state->mCondition.wait(&state->mMutex, 2) || !state->mTimerActive)
            continue;
        lock.unlock();
        whileWaiting();
        lock.relock();
    }
}

void PainterPauseControl::Resume(QThread* painter_thread)
{
    std::shared_ptr<State> state = mState;
    {
        // Never below 0: an unmatched resume must not swallow the next pause.
        // Through a reference: the locker's test of its mutex for null would
        // tell the compiler that the state may be missing.
        State& s = *state;
        QMutexLocker lock(&s.mMutex);
        if (s.mCount > 0)
            --s.mCount;
    }
    exec_in_thread(painter_thread, [state] { state->Start(); }, true, "");
}

bool PainterPauseControl::TickPaused()
{
    if (mState->mCount <= 0)
        return false;
    QMutexLocker lock(&mState->mMutex);
    if (mState->mCount <= 0)
        return false;
    if (mState->mpTimer)
        mState->mpTimer->stop();
    mState->mTimerActive = false;
    mState->mCondition.wakeAll();
    return true;
}

int PainterPauseControl::Count() const { return mState->mCount; }
