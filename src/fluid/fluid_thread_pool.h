#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A count that threads wait on without holding their cores: a short spin
// covers the usual wait of a neighbour a moment behind, then the waiter
// sleeps until the count moves. For the waits inside a fluid pass, where
// the one waited for may have lost its core to another program.
class FluidCount
{
public:
    int Load() const { return mValue.load(std::memory_order_acquire); }
    void Store(int value);
    // Adds one and returns the new count.
    int Increment();
    // Waits until the count is at least value and returns the count.
    int WaitAtLeast(int value) const;

private:
    void WakeSleepers();

    std::atomic<int> mValue{0};
    mutable std::atomic<int> mSleepers{0};
};

// The chunks of one pass as one member takes them: Take gives the next chunk
// not yet taken by any member, or -1 once all are.
class FluidChunks
{
public:
    FluidChunks(std::atomic<int>& next, int count, int first = -1) : mNext(next), mCount(count), mFirst(first) {}
    int Take()
    {
        if (mFirst >= 0) {
            int const c = mFirst;
            mFirst = -1;
            return c;
        }
        int const c = mNext.fetch_add(1, std::memory_order_relaxed);
        return c < mCount ? c : -1;
    }

private:
    std::atomic<int>& mNext;
    int mCount;
    int mFirst;
};

// The threads that run the fluid passes. Run hands the chunks 0 .. chunks - 1
// of a pass to the calling thread and to up to threads - 1 workers: each
// calls member(chunks) once, taking chunks until none is left. A worker
// joins only once it is awake and has taken a chunk, so one that comes late
// or loses its core before it starts leaves the pass to the others instead
// of holding it; one that loses its core inside a chunk holds that chunk
// only. Workers sleep between passes; none spins.
//
// A Run from inside a member, from an OpenMP region, or while another thread
// runs one does the whole pass on the calling thread: the passes give the
// same bits on any number of members.
class FluidThreadPool
{
public:
    static FluidThreadPool& Shared();

    FluidThreadPool() = default;
    ~FluidThreadPool();
    FluidThreadPool(FluidThreadPool const&) = delete;
    FluidThreadPool& operator=(FluidThreadPool const&) = delete;

    // Returns once every call of member has returned. Every member runs with
    // denormals flushed.
    template <class Member>
    void Run(int threads, int chunks, Member const& member)
    {
        RunJob(threads, chunks, [](void const* m, FluidChunks& c) { (*static_cast<Member const*>(m))(c); }, &member);
    }

    // Workers made so far, for the tests.
    int Workers() const;

private:
    using Call = void (*)(void const*, FluidChunks&);
    void RunJob(int threads, int chunks, Call call, void const* context);
    void Work();

    // Held by the thread whose Run the workers serve.
    std::mutex mRunning;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::vector<std::thread> mWorkers;
    std::uint64_t mJob = 0;
    Call mCall = nullptr;
    void const* mContext = nullptr;
    std::atomic<int> mNext{0};
    int mChunks = 0;
    // Workers that may still join the current job, and those in its member.
    int mWanted = 0;
    int mActive = 0;
    bool mOpen = false;
    bool mStop = false;
};

// The members the calling thread's fluid passes ask for: its OpenMP team
// size, which the settings and the pace set.
int fluid_team_size();
