#pragma once

#include <atomic>

// How many threads the parallel passes of the whole program may run at once.
// The painter thread's passes and the viewport thread's ask the budget for a
// team and give it back when done, so that together they never start more
// threads than the machine has cores for this process:
//
//     ThreadBudget::Lease lease(wanted);
//     int const n = lease.Threads();   // 1 .. wanted; a team of n, then gone
//
// A team of one is the asking thread alone and takes nothing from the budget.
class ThreadBudget
{
public:
    explicit ThreadBudget(int threads);
    ThreadBudget(ThreadBudget const&) = delete;
    ThreadBudget& operator=(ThreadBudget const&) = delete;

    // The program's budget: the cores this process may run on.
    static ThreadBudget& Machine();

    // The team a parallel region on this thread would start unasked: the
    // OpenMP team size, and 1 inside a parallel region or a chunk of one.
    static int Wanted();

    int Total() const { return mTotal; }
    int Free() const { return mFree.load(std::memory_order_relaxed); }

    class Lease
    {
    public:
        // As many threads as Wanted(), taken from the machine's budget.
        Lease();
        explicit Lease(int wanted);
        Lease(ThreadBudget& budget, int wanted);
        ~Lease();
        Lease(Lease const&) = delete;
        Lease& operator=(Lease const&) = delete;

        int Threads() const { return mThreads; }

    private:
        ThreadBudget* mpBudget;
        int mThreads = 1;
        int mTaken = 0;
    };

private:
    // Up to wanted threads, none when fewer than two are left.
    int Take(int wanted);
    void Give(int threads);

    int const mTotal;
    std::atomic<int> mFree;
};
