#include "parameters/thread_budget.h"

#include "parameters/parallel_chunks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#ifdef _OPENMP
#include <omp.h>
#endif

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#define VELLORA_SENSES_LOAD 1
#endif

namespace {

// How often the machine's load is sampled again: often enough to follow a
// program that starts or stops, seldom enough to cost nothing.
constexpr std::chrono::milliseconds kSampleEvery(250);

long long now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#ifdef VELLORA_SENSES_LOAD
std::vector<int> affinity_processors()
{
    std::vector<int> processors;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                processors.push_back(i);
    }
    return processors;
}

std::string read_proc_stat()
{
    std::string text;
    if (std::FILE* f = std::fopen("/proc/stat", "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The clock ticks this process has run, all its threads together.
long long own_ticks()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    double const seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return static_cast<long long>(seconds * double(sysconf(_SC_CLK_TCK)));
}
#endif

} // namespace

ThreadBudget::ThreadBudget(int threads)
    : mTotal(std::max(threads, 1))
    , mFree(mTotal)
    , mCoresLeft(mTotal)
{
}

ThreadBudget::ThreadBudget(int threads, std::vector<int> processors)
    : mTotal(std::max(threads, 1))
    , mFree(mTotal)
    , mSensesLoad(!processors.empty())
    , mProcessors(std::move(processors))
    , mCoresLeft(mTotal)
{
}

ThreadBudget& ThreadBudget::Machine()
{
#if defined(_OPENMP) && defined(VELLORA_SENSES_LOAD)
    // The processors of this process's affinity, not of the whole machine.
    static ThreadBudget budget(omp_get_num_procs(), affinity_processors());
#elif defined(_OPENMP)
    static ThreadBudget budget(omp_get_num_procs());
#else
    static ThreadBudget budget(int(std::max(1u, std::thread::hardware_concurrency())));
#endif
    return budget;
}

ThreadBudget::Ticks ThreadBudget::ProcessorTicks(std::string const& procStat, std::vector<int> const& processors)
{
    Ticks ticks;
    std::size_t line = 0;
    while (line < procStat.size()) {
        std::size_t end = procStat.find('\n', line);
        if (end == std::string::npos)
            end = procStat.size();
        char const* p = procStat.c_str() + line;
        // "cpuN user nice system idle iowait irq softirq steal ...", not
        // the sum over all processors on the line "cpu ".
        if (end - line > 3 && std::strncmp(p, "cpu", 3) == 0 && p[3] >= '0' && p[3] <= '9') {
            char* next = nullptr;
            long const id = std::strtol(p + 3, &next, 10);
            bool const counted = processors.empty()
                                 || std::find(processors.begin(), processors.end(), int(id)) != processors.end();
            long long fields[8] = {};
            for (long long& field : fields) {
                char* after = nullptr;
                field = std::strtoll(next, &after, 10);
                if (after == next)
                    break;
                next = after;
            }
            if (counted) {
                long long const idle = fields[3] + fields[4];
                long long const busy = fields[0] + fields[1] + fields[2] + fields[5] + fields[6] + fields[7];
                ticks.busy += busy;
                ticks.total += busy + idle;
            }
        }
        line = end + 1;
    }
    return ticks;
}

int ThreadBudget::CoresLeft(int cores, long long busy, long long total, long long own)
{
    cores = std::max(cores, 1);
    if (total <= 0)
        return cores;
    // Ticks per core over the interval, and the cores the others kept busy.
    double const perCore = double(total) / double(cores);
    double const others = std::clamp(double(busy - own) / perCore, 0.0, double(cores));
    return std::clamp(int(std::lround(double(cores) - others)), 1, cores);
}

int ThreadBudget::CoresLeft()
{
    if (!mSensesLoad)
        return mTotal;
#ifdef VELLORA_SENSES_LOAD
    long long const now = now_ns();
    if (now >= mNextSample.load(std::memory_order_relaxed)) {
        std::unique_lock<std::mutex> lock(mSampling, std::try_to_lock);
        if (lock.owns_lock() && now >= mNextSample.load(std::memory_order_relaxed)) {
            bool const first = mLastTicks.total == 0;
            Ticks const ticks = ProcessorTicks(read_proc_stat(), mProcessors);
            long long const own = own_ticks();
            if (!first && ticks.total > mLastTicks.total) {
                mCoresLeft.store(CoresLeft(int(mProcessors.size()), ticks.busy - mLastTicks.busy,
                                           ticks.total - mLastTicks.total, own - mLastOwn),
                                 std::memory_order_relaxed);
            }
            mLastTicks = ticks;
            mLastOwn = own;
            mNextSample.store(now + std::chrono::nanoseconds(kSampleEvery).count(), std::memory_order_relaxed);
        }
    }
#endif
    return std::min(mCoresLeft.load(std::memory_order_relaxed), mTotal);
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
    wanted = std::min(wanted, CoresLeft());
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
