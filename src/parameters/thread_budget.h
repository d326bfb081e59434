#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

// How many threads the parallel passes of the whole program may run at once.
// The painter thread's passes and the viewport thread's ask the budget for a
// team and give it back when done, so that together they never start more
// threads than the machine has cores for this process:
//
//     ThreadBudget::Lease lease(wanted);
//     int const n = lease.Threads();   // 1 .. wanted; a team of n, then gone
//
// A team of one is the asking thread alone and takes nothing from the budget.
// The machine's budget also leaves out the cores other programs keep busy,
// as sampled every few tenths of a second: a team member that shares its
// core with a busy program holds the whole pass up while it waits for it.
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

    // Busy and all clock ticks of the listed processors in the text of
    // /proc/stat (all processors when the list is empty).
    struct Ticks
    {
        long long busy = 0;
        long long total = 0;
    };
    static Ticks ProcessorTicks(std::string const& procStat, std::vector<int> const& processors);

    // The cores of `cores` that programs other than this one left free
    // between two samples: `busy` and `total` ticks of those cores, `own`
    // the ticks this process ran meanwhile. At least one.
    static int CoresLeft(int cores, long long busy, long long total, long long own);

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
    ThreadBudget(int threads, std::vector<int> processors);

    // Up to wanted threads, none when fewer than two are left.
    int Take(int wanted);
    void Give(int threads);
    // The cores other programs leave, sampled anew when the last sample is old.
    int CoresLeft();

    int const mTotal;
    std::atomic<int> mFree;

    // Sampling the machine's load; only the machine's budget does.
    bool const mSensesLoad = false;
    std::vector<int> const mProcessors;
    std::atomic<int> mCoresLeft;
    std::atomic<long long> mNextSample{0};
    std::mutex mSampling;
    Ticks mLastTicks;
    long long mLastOwn = 0;
};
