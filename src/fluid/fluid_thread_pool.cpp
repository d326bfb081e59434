#include "fluid/fluid_thread_pool.h"

#include <algorithm>
#include <chrono>
#include <climits>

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
#include "parameters/thread_budget.h"

namespace {

// More members than this only wait on each other.
constexpr int kMostThreads = 256;
// Pauses before a waiter sleeps: a few microseconds, about the time a
// neighbour one chunk behind needs.
constexpr int kSpins = 128;
// A follower looks again and again while the count it follows keeps moving,
// for 2 ms at most, and sleeps once it has stood still for 250 us: its
// member has then lost its core or waits itself. Waking a sleeper costs
// tens of microseconds, more on a virtual machine's idle processor, and in
// a wavefront every row behind a sleeper pays it again, while a neighbour
// one tile behind needs a microsecond or two.
constexpr std::chrono::microseconds kStandingStill{250};
constexpr std::chrono::microseconds kLongestLook{2000};
// Looks between two readings of the clock.
constexpr int kLooksPerClock = 32;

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
    return Sleep(value);
}

int FluidCount::FollowAtLeast(int value) const
{
    int seen = mValue.load(std::memory_order_acquire);
    if (seen >= value)
        return seen;
    using Clock = std::chrono::steady_clock;
    Clock::time_point const begin = Clock::now();
    // Since when the count has stood still; unset when it moves.
    Clock::time_point stillSince = begin;
    for (;;) {
        for (int i = 0; i < kLooksPerClock; ++i) {
            int const now = mValue.load(std::memory_order_acquire);
            if (now >= value)
                return now;
            if (now != seen) {
                seen = now;
                stillSince = Clock::time_point();
            }
            cpu_pause();
        }
        Clock::time_point const t = Clock::now();
        if (stillSince == Clock::time_point())
            stillSince = t;
        if (t - stillSince > kStandingStill || t - begin > kLongestLook)
            return Sleep(value);
    }
}

int FluidCount::Sleep(int value) const
{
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
    static FluidThreadPool pool;
    return pool;
}

int FluidThreadPool::Workers() const
{
    return parallel_chunks_detail::Helpers();
}

void FluidThreadPool::RunJob(int threads, int chunks, Call call, void const* context)
{
    if (chunks <= 0)
        return;
    bool alone = threads <= 1 || chunks <= 1 || parallel_chunks_detail::InsideChunk();
#ifdef _OPENMP
    alone = alone || omp_in_parallel();
#endif
    struct Member
    {
        Call call;
        void const* context;
        void operator()(ParallelPieces& chunks) const
        {
            enable_flush_to_zero();
            call(context, chunks);
        }
    } const member{call, context};
    if (alone) {
        parallel_members_on(1, chunks, member);
        return;
    }
    ThreadBudget::Lease lease(std::min({threads, chunks, kMostThreads}));
    parallel_members_on(lease.Threads(), chunks, member);
}

int fluid_team_size()
{
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}
