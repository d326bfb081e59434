#include "parameters/delayed_events.h"

#include <QMutexLocker>
#include <QThread>

#include "parameters/scoped_guard.h"

DelayedBase::DelayedBase(std::string const& name)
    : mName(name)
{
}

bool DelayedBase::CalledFromPass() const
{
    return mProcessing && mProcessingThread == QThread::currentThread();
}

DelayedEvents::DelayedEvents(std::string const& name)
    : DelayedBase(name)
    , mMutex(QString::fromStdString("DelayedEvents_" + name + "_mutex"), QMutex::Recursive)
{
}

void DelayedEvents::Add(std::function<void ()> const& function, bool run_now)
{
    QMutexLocker lock(&mMutex);
    if (run_now && CalledFromPass()) {
        lock.unlock();
        function();
        return;
    }
    if (mProcessing)
        mEventsAddedWhileProcessing.push_back(function);
    else
        mEvents.push_back(function);
}

void DelayedEvents::Process()
{
    QMutexLocker lock(&mMutex);
    mProcessingThread = QThread::currentThread();
    mProcessing = true;
    // Runs with the mutex held, also when a function throws.
    ScopedGuard endOfPass([this] {
        mProcessing = false;
        mProcessingThread = nullptr;
        for (std::function<void ()>& function : mEventsAddedWhileProcessing)
            mEvents.push_back(std::move(function));
        mEventsAddedWhileProcessing.clear();
    });
    while (!mEvents.empty()) {
        // Nothing but this pass touches mEvents while it runs, so the front
        // stays put while the mutex is released.
        std::function<void ()>& front = mEvents.front();
        lock.unlock();
        ScopedGuard removeFront([this, &lock] {
            lock.relock();
            mEvents.pop_front();
        });
        front();
    }
}

DelayedEvent::DelayedEvent(std::string const& name)
    : DelayedBase(name)
    , mMutex(QString::fromStdString("DelayedEvent_" + name + "_mutex"), QMutex::Recursive)
{
}

void DelayedEvent::Set(std::function<void ()> const& function)
{
    QMutexLocker lock(&mMutex);
    if (CalledFromPass()) {
        lock.unlock();
        function();
        return;
    }
    mFunction = function;
    ++mSets;
    mPending = true;
}

void DelayedEvent::Process()
{
    QMutexLocker lock(&mMutex);
    if (!mPending)
        return;
    unsigned const sets = mSets;
    // A copy, so that a Set from another thread may replace the stored one meanwhile.
    std::function<void ()> const function = mFunction;
    mProcessingThread = QThread::currentThread();
    mProcessing = true;
    lock.unlock();
    ScopedGuard done([this, sets] {
        QMutexLocker relock(&mMutex);
        mProcessing = false;
        mProcessingThread = nullptr;
        if (mSets == sets)
            mPending = false;
    });
    function();
}
