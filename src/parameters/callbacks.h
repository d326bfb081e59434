#pragma once

#include <QMutexLocker>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "parameters/exec_in_thread.h"
#include "parameters/qmutex_log.h"
#include "parameters/scoped_guard.h"

// How a callback list runs its listeners: DIRECT calls every listener on the
// thread that processes the list; THREAD_TARGETED calls each on the thread it
// was added with, posting across threads.
enum class CallbacksMode
{
    DIRECT = 0,
    THREAD_TARGETED = 2,
};

// A listener thread that accepts whatever thread processes the list.
#define CALLBACKS_ANY_THREAD (reinterpret_cast<QThread*>(~std::uintptr_t(0)))

// A list of listeners for one event with arguments Args.
//
// A pass of Process walks the records present when it started, in the order
// they were added, and runs each that is neither disabled nor removed by
// then. The list's mutex is never held while a listener runs or a call is
// posted, so a listener may add, remove, clear, block or process the same
// list, and other threads may change it, during a pass.
//
// The records live in an immutable vector replaced on every change, so a
// pass takes one reference to the whole set and allocates nothing.
template <CallbacksMode Mode, class... Args>
class Callbacks_Impl
{
public:
    using Function = std::function<void (Args...)>;

    // One registration. A disabled record keeps its place and is skipped.
    struct Callback
    {
        Callback(QThread* thread, Function const& function)
            : mpThread(thread)
            , mFunction(function)
        {
        }

        QThread* mpThread;
        Function mFunction;
        std::atomic<bool> mDisabled{false};
    };

    Callbacks_Impl()
        : mMutex("Callbacks_mutex", QMutex::Recursive)
    {
    }

    // The copy shares the records of the source; records added to either
    // afterwards are its own. The copy starts unblocked.
    Callbacks_Impl(Callbacks_Impl const& other)
        : mCallbacks(other.Snapshot())
        , mMutex(other.mMutex.mName, QMutex::Recursive)
    {
    }

    Callbacks_Impl& operator=(Callbacks_Impl const& other)
    {
        std::shared_ptr<Records const> records = other.Snapshot();
        QMutexLocker lock(&mMutex);
        if (mCallbacks != records)
            ++mRemovals;
        mCallbacks = std::move(records);
        mBlocked = false;
        mProcessing = false;
        return *this;
    }

    ~Callbacks_Impl() = default;

    // Thread-targeted lists: appends a listener that runs on thread (or on
    // any thread with CALLBACKS_ANY_THREAD). The same function may be added
    // any number of times.
    template <CallbacksMode M = Mode, std::enable_if_t<M == CallbacksMode::THREAD_TARGETED, int> = 0>
    std::weak_ptr<Callback> Add(QThread* thread, Function const& function)
    {
        return Append(thread, function);
    }

    // The same, then hands the new listener the given arguments at once
    // (on its thread) when call_now is set and the list is not blocked.
    template <CallbacksMode M = Mode, std::enable_if_t<M == CallbacksMode::THREAD_TARGETED, int> = 0>
    std::weak_ptr<Callback> Add(char const* name, QThread* thread, Function const& function, bool call_now,
                                Args... arguments)
    {
        std::weak_ptr<Callback> handle = Append(thread, function);
        if (call_now && !mBlocked)
            Execute(name, thread, function, arguments...);
        return handle;
    }

    // Direct lists: appends a listener, run on whichever thread processes.
    template <CallbacksMode M = Mode, std::enable_if_t<M == CallbacksMode::DIRECT, int> = 0>
    std::weak_ptr<Callback> Add(Function const& function)
    {
        return Append(nullptr, function);
    }

    template <CallbacksMode M = Mode, std::enable_if_t<M == CallbacksMode::DIRECT, int> = 0>
    std::weak_ptr<Callback> Add(char const* name, Function const& function, bool call_now, Args... arguments)
    {
        std::weak_ptr<Callback> handle = Append(nullptr, function);
        if (call_now && !mBlocked)
            function(arguments...);
        return handle;
    }

    // One pass over the listeners with the arguments. Listeners on the
    // calling thread (or any thread) have run when it returns; the others
    // run later on their threads with copies of the arguments. A listener
    // that throws ends the pass and the exception reaches the caller.
    void Process(char const* name, Args... arguments)
    {
        std::shared_ptr<Records const> records;
        unsigned removals = 0;
        {
            QMutexLocker lock(&mMutex);
            if (!mCallbacks || mCallbacks->empty() || mBlocked)
                return;
            records = mCallbacks;
            removals = mRemovals;
            mProcessing = true;
        }
        ScopedGuard processing([this] { mProcessing = false; });
        for (std::shared_ptr<Callback> const& record : *records) {
            if (record->mDisabled)
                continue;
            if (mRemovals != removals && !IsListed(record))
                continue;
            if constexpr (Mode == CallbacksMode::THREAD_TARGETED) {
                Execute(name, record->mpThread, record->mFunction, arguments...);
            } else {
                if (!mBlocked)
                    record->mFunction(arguments...);
            }
        }
    }

    // Runs one function as a listener of this list: nothing while blocked,
    // at once on its own thread, else posted there with copies of the
    // arguments (a pointer argument must still be valid when it runs).
    template <CallbacksMode M = Mode, std::enable_if_t<M == CallbacksMode::THREAD_TARGETED, int> = 0>
    void Execute(char const* name, QThread* thread, Function const& function, Args... arguments)
    {
        if (mBlocked)
            return;
        if (thread == QThread::currentThread() || thread == CALLBACKS_ANY_THREAD) {
            function(arguments...);
            return;
        }
        exec_in_thread(thread, [function, arguments...]() mutable { function(arguments...); }, false, name);
    }

    void Clear()
    {
        QMutexLocker lock(&mMutex);
        if (mCallbacks)
            ++mRemovals;
        mCallbacks.reset();
    }

    // While blocked, Process and Execute run nothing; nothing is replayed later.
    void SetBlocked(bool blocked)
    {
        QMutexLocker lock(&mMutex);
        mBlocked = blocked;
    }

    bool IsBlocked() const { return mBlocked; }

    bool IsProcessing() const { return mProcessing; }

    // True while no listener is registered.
    bool IsEmpty() const
    {
        std::shared_ptr<Records const> const records = Snapshot();
        return !records || records->empty();
    }

    // Takes the record out of the list, keeping the order of the others.
    // False when the handle has expired or the record is not in this list.
    // A call already posted for it still runs.
    bool Remove(std::weak_ptr<Callback> const& handle)
    {
        std::shared_ptr<Callback> const record = handle.lock();
        if (!record)
            return false;
        QMutexLocker lock(&mMutex);
        if (!mCallbacks)
            return false;
        auto const it = std::find(mCallbacks->begin(), mCallbacks->end(), record);
        if (it == mCallbacks->end())
            return false;
        auto records = std::make_shared<Records>();
        records->reserve(mCallbacks->size() - 1);
        records->insert(records->end(), mCallbacks->begin(), it);
        records->insert(records->end(), it + 1, mCallbacks->end());
        mCallbacks = std::move(records);
        ++mRemovals;
        return true;
    }

private:
    using Records = std::vector<std::shared_ptr<Callback>>;

    std::weak_ptr<Callback> Append(QThread* thread, Function const& function)
    {
        auto record = std::make_shared<Callback>(thread, function);
        QMutexLocker lock(&mMutex);
        auto records = std::make_shared<Records>();
        records->reserve((mCallbacks ? mCallbacks->size() : 0) + 1);
        if (mCallbacks)
            *records = *mCallbacks;
        records->push_back(record);
        mCallbacks = std::move(records);
        return record;
    }

    std::shared_ptr<Records const> Snapshot() const
    {
        QMutexLocker lock(&mMutex);
        return mCallbacks;
    }

    bool IsListed(std::shared_ptr<Callback> const& record) const
    {
        QMutexLocker lock(&mMutex);
        return mCallbacks && std::find(mCallbacks->begin(), mCallbacks->end(), record) != mCallbacks->end();
    }

    std::shared_ptr<Records const> mCallbacks;
    std::atomic<bool> mProcessing{false};
    std::atomic<bool> mBlocked{false};
    // Counts removals, so a pass looks up its next record only after one.
    std::atomic<unsigned> mRemovals{0};
    mutable QMutexLog mMutex;
};

// A thread-targeted list under a shorter name.
template <class... Args>
using Callbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, Args...>;
