#include "fluid/fluid_thread_pool.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#ifdef _OPENMP
#include <omp.h>
#endif

#include "parameters/float_mode.h"

namespace {

// More members than this only wait on each other.
constexpr int kMostThreads = 256;
// Pauses before a waiter sleeps: a few microseconds, about the time a
// neighbour one chunk behind needs.
constexpr int kSpins = 128;

thread_local bool tInMember = false;

static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex words are the counts themselves");

int* futex_word(std::atomic<int>& a)
{
    return reinterpret_cast<int*>(&a);
}

void futex_wait(std::atomic<int>& a, int expected)
{
    // Returns at once when the count has moved on, on a signal or spuriously:
    // the caller looks again.
    syscall(SYS_futex, futex_word(a), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void futex_wake_all(std::atomic<int>& a)
{
    syscall(SYS_futex, futex_word(a), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void cpu_pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Marks the thread as in a member for the member's call, however it ends;
// a pass run alone inside a member leaves the mark on.
struct MemberScope
{
    MemberScope() : mWas(tInMember) { tInMember = true; }
    ~MemberScope() { tInMember = mWas; }
    bool const mWas;
    MemberScope(MemberScope const&) = delete;
    MemberScope& operator=(MemberScope const&) = delete;
};

} // namespace

void FluidCount::Store(int value)
{
    mValue.store(value, std::memory_order_seq_cst);
    WakeSleepers();
}

int FluidCount::Increment()
{
    int const now = mValue.fetch_add(1, std::memory_order_seq_cst) + 1;
    WakeSleepers();
    return now;
}

void FluidCount::WakeSleepers()
{
    // Pairs with the sleeper's count and second look in WaitAtLeast: either
    // it sees the new value or this sees it asleep.
    if (mSleepers.load(std::memory_order_seq_cst) > 0)
        futex_wake_all(const_cast<std::atomic<int>&>(mValue));
}

int FluidCount::WaitAtLeast(int value) const
{
    for (int spin = 0; spin < kSpins; ++spin) {
        int const now = mValue.load(std::memory_order_acquire);
        if (now >= value)
            return now;
        cpu_pause();
    }
    auto& word = const_cast<std::atomic<int>&>(mValue);
    for (;;) {
        mSleepers.fetch_add(1, std::memory_order_seq_cst);
        int const now = mValue.load(std::memory_order_seq_cst);
        if (now >= value) {
            mSleepers.fetch_sub(1, std::memory_order_relaxed);
            return now;
        }
        futex_wait(word, now);
        mSleepers.fetch_sub(1, std::memory_order_relaxed);
    }
}

FluidThreadPool& FluidThreadPool::Shared()
{
    // Never destroyed: passes may run while other objects of static
    // lifetime are torn down at exit, and the sleeping workers end with the
    // process.
    static FluidThreadPool* const pool = new FluidThreadPool;
    return *pool;
}

FluidThreadPool::~FluidThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    for (std::thread& worker : mWorkers)
        worker.join();
}

int FluidThreadPool::Workers() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return int(mWorkers.size());
}

void FluidThreadPool::RunJob(int threads, int chunks, Call call, void const* context)
{
    if (chunks <= 0)
        return;
    bool alone = threads <= 1 || chunks <= 1 || tInMember;
#ifdef _OPENMP
    alone = alone || omp_in_parallel();
#endif
    std::unique_lock<std::mutex> running(mRunning, std::defer_lock);
    if (!alone && !running.try_lock())
        alone = true;
    if (alone) {
        MemberScope const member;
        enable_flush_to_zero();
        std::atomic<int> next{0};
        FluidChunks own(next, chunks);
        call(context, own);
        return;
    }

    int wanted = std::min({threads, chunks, kMostThreads}) - 1;
    bool everyWorker = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        while (int(mWorkers.size()) < wanted) {
            try {
                mWorkers.emplace_back([this] { Work(); });
            } catch (std::system_error const&) {
                // No more threads to be had: the members there are share the work.
                wanted = int(mWorkers.size());
                break;
            }
        }
        ++mJob;
        mCall = call;
        mContext = context;
        mNext.store(0, std::memory_order_relaxed);
        mChunks = chunks;
        mWanted = wanted;
        mActive = 0;
        mOpen = true;
        everyWorker = wanted == int(mWorkers.size());
    }
    if (everyWorker) {
        mWake.notify_all();
    } else {
        for (int i = 0; i < wanted; ++i)
            mWake.notify_one();
    }

    // Once the calling thread's own call returns, every chunk is taken: no
    // one else joins, and those inside are waited for.
    struct Close
    {
        FluidThreadPool& pool;
        ~Close()
        {
            std::unique_lock<std::mutex> lock(pool.mMutex);
            pool.mOpen = false;
            pool.mWanted = 0;
            pool.mIdle.wait(lock, [this] { return pool.mActive == 0; });
        }
    } const close{*this};
    MemberScope const member;
    enable_flush_to_zero();
    FluidChunks own(mNext, chunks);
    call(context, own);
}

void FluidThreadPool::Work()
{
    enable_flush_to_zero();
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [&] { return mStop || (mOpen && mWanted > 0 && mJob != seen); });
        if (mStop)
            return;
        seen = mJob;
        --mWanted;
        // The first chunk is taken under the lock, while the job is surely
        // the one just read; once it holds a chunk, the job cannot end
        // before this member returns.
        int const first = mNext.fetch_add(1, std::memory_order_relaxed);
        if (first >= mChunks)
            continue;
        ++mActive;
        Call const call = mCall;
        void const* const context = mContext;
        int const chunks = mChunks;
        lock.unlock();
        {
            MemberScope const member;
            enable_flush_to_zero();
            FluidChunks own(mNext, chunks, first);
            call(context, own);
        }
        lock.lock();
        if (--mActive == 0)
            mIdle.notify_all();
    }
}

int fluid_team_size()
{
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}
