#include "common/painter/thread_base.h"

#include <QMetaObject>
#include <QMutexLocker>

#include "parameters/scoped_guard.h"

ThreadBase::ThreadBase(QObject* parent)
    : QThread(parent)
    , mMutex("PaintingThreadMutex", QMutex::Recursive)
{
    mProcessingTimer.setSingleShot(true);
    // Never early: the restart comes a full second after the last call.
    mProcessingTimer.setTimerType(Qt::PreciseTimer);
    connect(&mProcessingTimer, &QTimer::timeout, this, &ThreadBase::OnProcessingTimeout);
    // A run that leaves without saying so still lets the next start through.
    connect(this, &QThread::finished, this, [this] { mWorking = false; }, Qt::DirectConnection);
}

ThreadBase::~ThreadBase()
{
    WaitForStop();
}

void ThreadBase::StartProcessing()
{
    QMutexLocker lock(&mMutex);
    if (mBlockCount > 0)
        return;
    mStopRequested = false;
    if (mWorking)
        return;
    // A run that decided to leave may not have ended yet; it takes no lock
    // on its way out.
    if (isRunning())
        wait();
    mRestartRequested = false;
    mWorking = true;
    start(QThread::LowPriority);
}

void ThreadBase::WaitForStop()
{
    QMutexLocker lock(&mMutex);
    mStopRequested = true;
    if (!mWorking && !isRunning())
        return;
    ++mBlockCount;
    lock.unlock();
    ScopedGuard unblock([this] {
        QMutexLocker relock(&mMutex);
        --mBlockCount;
    });
    wait();
}

void ThreadBase::BlockProcessing(bool release)
{
    QMutexLocker lock(&mMutex);
    if (release) {
        --mBlockCount;
        return;
    }
    ++mBlockCount;
    if (mWorking || isRunning()) {
        lock.unlock();
        WaitForStop();
    }
}

void ThreadBase::ResumeProcessing()
{
    BlockProcessing(true);
    StartProcessing();
}

bool ThreadBase::CanRestartByStartCall()
{
    return true;
}

void ThreadBase::RestartProcessingTimer()
{
    mProcessingTimerPending = true;
    QMetaObject::invokeMethod(this, &ThreadBase::RestartProcessingTimer_impl, Qt::AutoConnection);
}

void ThreadBase::RestartProcessingTimer_impl()
{
    mProcessingTimer.stop();
    mProcessingTimer.start(1000);
}

void ThreadBase::OnProcessingTimeout()
{
    {
        QMutexLocker lock(&mMutex);
        ++mBlockCount;
    }
    WaitForStop();
    QMutexLocker lock(&mMutex);
    mProcessingTimerPending = false;
    --mBlockCount;
    ResumeProcessing();
}

bool ThreadBase::IsProcessingTimerPending() const
{
    QMutexLocker lock(&mMutex);
    return mProcessingTimerPending;
}

void ThreadBase::PostponeProcessing()
{
    if (mWorking || isRunning()) {
        WaitForStop();
        RestartProcessingTimer();
    } else if (mProcessingTimerPending) {
        RestartProcessingTimer();
    }
}
