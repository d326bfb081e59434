#pragma once

// What the benchmarks share: the thread count, time on the steady clock,
// the memory bandwidth that serves as their bound and the busy processes
// that stand for the other programs of a painter's desktop.

#include "fluid/aligned_array.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace bench {

using Clock = std::chrono::steady_clock;

// The OpenMP runtime's idle threads keep spinning on the cores for a while
// after each team (gcc's spins up to its spin count, clang's 200 ms), into
// the timed runs that follow the bandwidth runs and the sheets' refills;
// asleep once idle, they leave the cores to what is timed. gcc's runtime
// reads the policy as it loads, before main, so a bench that sets it
// starts again with it set. A value the caller gave stands; where the
// bench cannot start again it goes on as it is.
inline void openmp_idle_threads_sleep(char** argv)
{
    if (std::getenv("OMP_WAIT_POLICY"))
        return;
    setenv("OMP_WAIT_POLICY", "passive", 1);
    execv("/proc/self/exe", argv);
}

// The team size the run started with; fixed at the first call, which
// set_threads makes before it changes anything.
inline int all_threads()
{
#ifdef _OPENMP
    static int const threads = omp_get_max_threads();
#else
    static int const threads = 1;
#endif
    return threads;
}

inline void set_threads(int n)
{
    all_threads();
#ifdef _OPENMP
    omp_set_num_threads(n);
#else
    (void)n;
#endif
}

inline double seconds_since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The time every thread of this process so far ran on a core and waited
// for one while ready to run, in seconds; zeros where the system does not
// tell. The busy processes beside a bench are processes of their own and
// count in neither.
struct ThreadTimes
{
    double running = 0;
    double queued = 0;
};

inline ThreadTimes thread_times()
{
    ThreadTimes sum;
    DIR* const dir = opendir("/proc/self/task");
    if (!dir)
        return sum;
    while (dirent const* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string const path = std::string("/proc/self/task/") + entry->d_name + "/schedstat";
        if (FILE* const f = std::fopen(path.c_str(), "r")) {
            unsigned long long running = 0, queued = 0;
            if (std::fscanf(f, "%llu %llu", &running, &queued) == 2) {
                sum.running += double(running) * 1e-9;
                sum.queued += double(queued) * 1e-9;
            }
            std::fclose(f);
        }
    }
    closedir(dir);
    return sum;
}

template <class F>
double timed_ms(F&& f)
{
    Clock::time_point const t0 = Clock::now();
    f();
    return seconds_since(t0) * 1e3;
}

// Bytes per second: the copy counts the bytes read and written; the triad
// a = b + s c (two reads, one write) is 0 unless asked for.
struct Bandwidth
{
    double copy = 0;
    double triad = 0;
};

// The best of 4 rounds with threads threads over float arrays of 512 MiB,
// far past any cache; copy and triad take turns, so the load of a shared
// machine falls on both alike. The team is all threads again afterwards.
inline Bandwidth memory_bandwidth(int threads, bool withTriad = true)
{
    static constexpr std::size_t n = std::size_t(128) << 20;
    static AlignedArray<float> a(n);
    static AlignedArray<float> b(n);
    static bool const filled = [] {
#pragma omp parallel for schedule(static)
        for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(n); ++i) {
            a.get()[i] = float(i & 1023);
            b.get()[i] = 0.5f * float(i & 511);
        }
        return true;
    }();
    (void)filled;
    // The third array only for a run that measures the triad.
    static std::unique_ptr<AlignedArray<float>> c;
    if (withTriad && !c) {
        c = std::make_unique<AlignedArray<float>>(n);
        float* const z = c->get();
#pragma omp parallel for schedule(static)
        for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(n); ++i)
            z[i] = 1.0f + float(i & 255);
    }

    set_threads(threads);
    auto split = [](auto&& body) {
#pragma omp parallel
        {
#ifdef _OPENMP
            std::size_t const t = std::size_t(omp_get_thread_num());
            std::size_t const count = std::size_t(omp_get_num_threads());
#else
            std::size_t const t = 0;
            std::size_t const count = 1;
#endif
            body(n * t / count, n * (t + 1) / count);
        }
    };
    double bestCopy = 1e30;
    double bestTriad = 1e30;
    float const scale = 0.75f;
    for (int round = 0; round < 4; ++round) {
        Clock::time_point t0 = Clock::now();
        split([&](std::size_t begin, std::size_t end) {
            std::memcpy(b.get() + begin, a.get() + begin, (end - begin) * sizeof(float));
        });
        bestCopy = std::min(bestCopy, seconds_since(t0));
        benchmark::DoNotOptimize(b.get());
        if (!withTriad)
            continue;
        t0 = Clock::now();
        split([&](std::size_t begin, std::size_t end) {
            float* const x = a.get();
            float const* const y = b.get();
            float const* const z = c->get();
            for (std::size_t i = begin; i < end; ++i)
                x[i] = y[i] + scale * z[i];
        });
        bestTriad = std::min(bestTriad, seconds_since(t0));
        benchmark::DoNotOptimize(a.get());
    }
    set_threads(all_threads());
    Bandwidth result;
    result.copy = 2.0 * double(n) * sizeof(float) / bestCopy;
    if (withTriad)
        result.triad = 3.0 * double(n) * sizeof(float) / bestTriad;
    return result;
}

inline double copy_bandwidth(int threads)
{
    return memory_bandwidth(threads, false).copy;
}

// "load average 1.2 0.9 0.8" of the shared machine, or nothing where the
// system does not tell.
inline void print_load_average()
{
    double load[3];
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

// Processes that keep cores busy, as other programs of the painter do; each
// ends with the bench, by its id, or with the bench's own end. They inherit
// the bench's cores, so a pinned bench shares its cores with them.
// Fork them before any large sheet exists: forked from a bench holding one,
// they would share its pages copy-on-write, and every page the painter then
// wrote would first be copied, one fault at a time, a cost of the bench alone
// (a painter's other programs share none of its memory). `stopped` holds them
// stopped until a `Spinning` guard runs them.
class BusyProcesses
{
public:
    explicit BusyProcesses(int count, bool stopped = false)
    {
        for (int i = 0; i < count; ++i) {
            pid_t const pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (stopped)
                    raise(SIGSTOP);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0) {
                if (stopped) {
                    int status = 0;
                    waitpid(pid, &status, WUNTRACED);
                }
                mPids.push_back(pid);
            }
        }
    }
    ~BusyProcesses()
    {
        for (pid_t pid : mPids)
            kill(pid, SIGKILL);
        for (pid_t pid : mPids)
            waitpid(pid, nullptr, 0);
    }
    BusyProcesses(BusyProcesses const&) = delete;
    BusyProcesses& operator=(BusyProcesses const&) = delete;

    int Count() const { return int(mPids.size()); }

    // Stopped processes spinning from construction to destruction of the guard.
    class Spinning
    {
    public:
        // Adds to *cores the processes' average busy cores over the guard's life.
        Spinning(BusyProcesses& p, double* cores)
            : mP(p), mCores(cores), mCpu0(p.CpuSeconds()), mStart(Clock::now())
        {
            mP.Signal(SIGCONT);
        }
        ~Spinning()
        {
            mP.Signal(SIGSTOP);
            double const wall = std::chrono::duration<double>(Clock::now() - mStart).count();
            if (mCores && wall > 0)
                *mCores = (mP.CpuSeconds() - mCpu0) / wall;
        }
        Spinning(Spinning const&) = delete;
        Spinning& operator=(Spinning const&) = delete;

    private:
        BusyProcesses& mP;
        double* mCores;
        double mCpu0;
        Clock::time_point mStart;
    };

    // The processor seconds the processes have used so far.
    double CpuSeconds() const
    {
        double ticks = 0;
        for (pid_t pid : mPids) {
            char path[64];
            std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
            FILE* const f = std::fopen(path, "r");
            if (!f)
                continue;
            char line[1024] = {};
            std::size_t const n = std::fread(line, 1, sizeof line - 1, f);
            std::fclose(f);
            line[n] = 0;
            // Fields 14 and 15, counted after the command's closing parenthesis.
            char const* p = std::strrchr(line, ')');
            unsigned long long utime = 0, stime = 0;
            if (p && std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) == 2)
                ticks += double(utime + stime);
        }
        return ticks / double(sysconf(_SC_CLK_TCK));
    }

private:
    void Signal(int signal)
    {
        for (pid_t pid : mPids)
            kill(pid, signal);
    }
    std::vector<pid_t> mPids;
};

// The count of "--busy=N" among the arguments, taken out of them so that the
// benchmark library does not see it; 0 when absent.
inline int take_busy_argument(int& argc, char** argv)
{
    int busy = 0;
    std::string const key = "--busy=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg.compare(0, key.size(), key) == 0)
            busy = std::max(0, std::atoi(arg.c_str() + key.size()));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return busy;
}

} // namespace bench
