#pragma once

#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <string>

#include "parameters/qmutex_log.h"

class QThread;

// What the two deferred queues share: whether a pass runs, and on which thread.
class DelayedBase
{
public:
    explicit DelayedBase(std::string const& name);

    DelayedBase(DelayedBase const&) = delete;
    DelayedBase& operator=(DelayedBase const&) = delete;

    // True while a Process call runs its functions.
    std::atomic<bool> mProcessing{false};
    // Names the mutex.
    std::string const mName;

protected:
    // Whether the caller runs on the thread of the pass now running.
    bool CalledFromPass() const;

    // The thread of the running pass; null between passes.
    std::atomic<QThread*> mProcessingThread{nullptr};
};

// Work handed to an owner that runs in passes (the painter's main loop, a
// viewport update), run by the owner at a moment of its choosing on its own
// thread. Any thread may add; the owner processes, one thread at a time and
// never from inside a function of the same queue. Functions run in the order
// added. Destroying the queue drops what it holds unrun.
class DelayedEvents : public DelayedBase
{
public:
    // The mutex is named "DelayedEvents_" + name + "_mutex".
    explicit DelayedEvents(std::string const& name);

    // With run_now, from inside a function the owner's pass is running (so on
    // the owner's thread), runs function at once. Otherwise it waits: added
    // during a pass, for the next pass, else for the coming one. A run_now
    // from another thread during a pass therefore waits for the next pass
    // instead of running beside the owner's work.
    void Add(std::function<void ()> const& function, bool run_now);

    // Runs every queued function, front first, the mutex released around
    // each. A function that throws is removed, the pass ends as if done and
    // the exception reaches the caller; the functions behind it stay for the
    // next pass.
    void Process();

    QString const& MutexName() const { return mMutex.mName; }

private:
    std::deque<std::function<void ()>> mEvents;
    // Added while a pass runs; appended to mEvents when it ends.
    std::deque<std::function<void ()>> mEventsAddedWhileProcessing;
    QMutexLog mMutex;
};

// A single deferred call: the last function Set before a Process runs, once.
class DelayedEvent : public DelayedBase
{
public:
    // The mutex is named "DelayedEvent_" + name + "_mutex".
    explicit DelayedEvent(std::string const& name);

    // From inside the function this event's Process is running: calls function
    // at once. Otherwise stores it, replacing a stored one, for the next Process.
    void Set(std::function<void ()> const& function);

    // Runs the stored function once if one is pending; pending is cleared
    // also when it throws, unless another thread Set a new one meanwhile.
    void Process();

    QString const& MutexName() const { return mMutex.mName; }

    // A stored function waits for Process; callers that must not replace one test it first.
    std::atomic<bool> mPending{false};

private:
    // Stays stored after it has run.
    std::function<void ()> mFunction;
    // Counts Set calls, so a pass knows whether one came in while it ran.
    unsigned mSets = 0;
    QMutexLog mMutex;
};
