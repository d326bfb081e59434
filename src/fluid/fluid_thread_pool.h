#pragma once

#include <atomic>

#include "parameters/parallel_chunks.h"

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
    // Waits until the count is at least value and returns the count: asleep
    // after a few microseconds.
    int WaitAtLeast(int value) const;
    // The same for a neighbour whose count moves in small steps, as a row
    // above in a wavefront: asleep only once the count stands still.
    int FollowAtLeast(int value) const;

private:
    int Sleep(int value) const;
    void WakeSleepers();

    std::atomic<int> mValue{0};
    mutable std::atomic<int> mSleepers{0};
};

// The threads that run the fluid passes: the program's pool of sleeping
// helpers, with teams leased from the machine's thread budget. Run hands the
// chunks 0 .. chunks - 1 of a pass to the calling thread and to up to
// threads - 1 helpers: each calls member(chunks) once, taking chunks until
// none is left. A helper joins only once it is awake and has taken a chunk,
// so one that comes late or loses its core before it starts leaves the pass
// to the others instead of holding it; one that loses its core inside a
// chunk holds that chunk only.
//
// A Run from inside a member or from an OpenMP region does the whole pass on
// the calling thread: the passes give the same bits on any number of members.
class FluidThreadPool
{
public:
    static FluidThreadPool& Shared();

    // Returns once every call of member has returned. Every member runs with
    // denormals flushed.
    template <class Member>
    void Run(int threads, int chunks, Member const& member)
    {
        RunJob(threads, chunks, [](void const* m, ParallelPieces& c) { (*static_cast<Member const*>(m))(c); }, &member);
    }

    // Helpers made so far, for the tests.
    int Workers() const;

private:
    using Call = void (*)(void const*, ParallelPieces&);
    void RunJob(int threads, int chunks, Call call, void const* context);
};

// The members the calling thread's fluid passes ask for: its OpenMP team
// size, which the settings and the pace set.
int fluid_team_size();
