#include "parameters/thread_budget.h"

#include "parameters/parallel_chunks.h"

#include <algorithm>
#include <thread>

#ifdef _OPENMP
#include <omp.h>
#endif

ThreadBudget::ThreadBudget(int threads)
    : mTotal(std::max(threads, 1))
    , mFree(mTotal)
{
}

ThreadBudget& ThreadBudget::Machine()
{
#ifdef _OPENMP
    // The processors of this process's affinity, not of the whole machine.
    static ThreadBudget budget(omp_get_num_procs());
#else
    static ThreadBudget budget(int(std::max(1u, std::thread::hardware_concurrency())));
#endif
    return budget;
}

int ThreadBudget::Wanted()
{
    if (parallel_chunks_detail::InsideChunk())
        return 1;
#ifdef _OPENMP
    return omp_in_parallel() ? 1 : std::max(omp_get_max_threads(), 1);
#else
    return 1;
#endif
}

int ThreadBudget::Take(int wanted)
{
    if (wanted < 2)
        return 0;
    int free = mFree.load(std::memory_order_relaxed);
    for (;;) {
        int const n = std::min(wanted, free);
        if (n < 2)
            return 0;
        if (mFree.compare_exchange_weak(free, free - n, std::memory_order_acq_rel, std::memory_order_relaxed))
            return n;
    }
}

void ThreadBudget::Give(int threads)
{
    if (threads > 0)
        mFree.fetch_add(threads, std::memory_order_acq_rel);
}

ThreadBudget::Lease::Lease()
    : Lease(Machine(), Wanted())
{
}

ThreadBudget::Lease::Lease(int wanted)
    : Lease(Machine(), wanted)
{
}

ThreadBudget::Lease::Lease(ThreadBudget& budget, int wanted)
    : mpBudget(&budget)
    , mTaken(budget.Take(wanted))
{
    mThreads = std::max(mTaken, 1);
}

ThreadBudget::Lease::~Lease()
{
    mpBudget->Give(mTaken);
}
