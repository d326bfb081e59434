#include "parameters/parallel_chunks.h"

#include "parameters/thread_budget.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#if defined(__SSE__) || defined(__x86_64__)
#include <immintrin.h>
#define VELLORA_HAS_MXCSR 1
#endif

namespace {

thread_local bool tInsideChunk = false;

// Sets the flag for the life of the scope and puts back what it was.
class InsideChunkScope
{
public:
    InsideChunkScope() : mBefore(tInsideChunk) { tInsideChunk = true; }
    ~InsideChunkScope() { tInsideChunk = mBefore; }
    InsideChunkScope(InsideChunkScope const&) = delete;
    InsideChunkScope& operator=(InsideChunkScope const&) = delete;

private:
    bool const mBefore;
};

unsigned float_mode()
{
#ifdef VELLORA_HAS_MXCSR
    return _mm_getcsr();
#else
    return 0;
#endif
}

void set_float_mode(unsigned mode)
{
#ifdef VELLORA_HAS_MXCSR
    _mm_setcsr(mode);
#else
    (void)mode;
#endif
}

// More helpers than this only queue for the same cores.
constexpr int kMaxTeam = 64;
// Looks at the count of members still in a piece before the caller sleeps.
constexpr int kSpins = 256;
// The caller's part of a pass that woken helpers join on a quiet machine
// (they take some tens of microseconds to wake): a shorter pass that ends
// before they come says nothing of the machine.
constexpr std::chrono::microseconds kJudgedPass{250};

// The calling thread's cores, to be put back with keep_to_cores.
struct CoreSet
{
#ifdef __linux__
    cpu_set_t set;
#endif
    bool known = false;
};

CoreSet own_cores()
{
    CoreSet cores;
#ifdef __linux__
    CPU_ZERO(&cores.set);
    cores.known = sched_getaffinity(0, sizeof cores.set, &cores.set) == 0;
#endif
    return cores;
}

void keep_to_cores(CoreSet const& cores)
{
#ifdef __linux__
    if (cores.known)
        sched_setaffinity(0, sizeof cores.set, &cores.set);
#else
    (void)cores;
#endif
}

// The cores this process may run on, ascending.
std::vector<int> allowed_cores()
{
    std::vector<int> cores;
#ifdef __linux__
    CoreSet const own = own_cores();
    if (own.known)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &own.set))
                cores.push_back(c);
#endif
    return cores;
}

// The core the calling thread runs on now, or -1.
int current_core()
{
#ifdef __linux__
    return sched_getcpu();
#else
    return -1;
#endif
}

// Keeps the calling thread to one core; where that is refused, the thread
// stays where the system puts it.
void keep_to_core(int core)
{
#ifdef __linux__
    if (core < 0 || core >= CPU_SETSIZE)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof one, &one);
#else
    (void)core;
#endif
}

void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

struct Job
{
    parallel_chunks_detail::Call call = nullptr;
    void* body = nullptr;
    // Set for a pass whose members each take their pieces themselves.
    parallel_chunks_detail::MemberCall memberCall = nullptr;
    void const* member = nullptr;
    int count = 0;
    int chunk = 1;
    int pieces = 0;
    std::atomic<int> next{0};
    // The caller's rounding and denormal modes: a helper computes every
    // piece as the caller would.
    unsigned floatMode = 0;
    // Under the pool's mutex: seats still open, helpers woken for them, and
    // those that came in time to take a piece.
    int seats = 0;
    int opened = 0;
    int joined = 0;
    // The most helpers the pass may wake, and when the caller began it.
    int wanted = 0;
    std::chrono::steady_clock::time_point start;
    // Helpers holding a piece. Raised under the mutex, so that once the job
    // is closed no one joins; lowered under it too, so that a caller that
    // saw 0 and then took the mutex once knows no helper touches the job.
    std::atomic<int> working{0};
    std::exception_ptr error;
    std::condition_variable left;
};

// Helpers asleep on a condition between passes; started as passes first
// ask for them. Never destroyed: a pass run by the destructor of another
// static object at exit still finds it, and the helpers end with the process.
class ChunkPool
{
public:
    static ChunkPool& Get()
    {
        static ChunkPool* const pool = new ChunkPool;
        return *pool;
    }

    void Run(Job& job, int helpers)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Only as many woken as came in time lately, and one more to see
            // whether more would: on a machine whose cores other programs
            // hold, a helper woken for a short pass gets its core after the
            // pass and only costs the wake.
            int const seats = std::min(helpers, mHint);
            while (mHelpers < seats)
                StartHelper();
            job.seats = job.opened = seats;
            job.wanted = helpers;
            // Before the job is open: a helper awake already may take it
            // the moment it is in the list.
            job.start = std::chrono::steady_clock::now();
            mOpen.push_back(&job);
        }
        auto const start = job.start;
        for (int i = 0; i < job.opened; ++i)
            mWake.notify_one();
        std::exception_ptr error;
        {
            CallerSeat const seat(*this);
            InsideChunkScope inside;
            try {
                Work(job, -1, this);
            } catch (...) {
                error = std::current_exception();
                job.next.store(job.pieces);
            }
        }
        bool const judged = std::chrono::steady_clock::now() - start >= kJudgedPass;
        std::unique_lock<std::mutex> lock(mMutex);
        // Every piece is taken: a helper that has not joined yet never will.
        Close(job);
        Learn(job.opened, job.joined, judged);
        if (job.working.load(std::memory_order_acquire) != 0) {
            // The last pieces usually end within microseconds: look a few
            // times before sleeping on the condition.
            lock.unlock();
            for (int spin = 0; spin < kSpins && job.working.load(std::memory_order_acquire) != 0; ++spin)
                pause();
            lock.lock();
            job.left.wait(lock, [&] { return job.working.load(std::memory_order_acquire) == 0; });
        }
        if (!error)
            error = job.error;
        lock.unlock();
        if (error)
            std::rethrow_exception(error);
    }

    // Helpers the next pass wakes at most, for the tests.
    int Hint()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHint;
    }

    void SetHint(int helpers)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHint = std::clamp(helpers, 1, kMaxTeam);
        mJoined8 = 8 * mHint;
    }

    int Helpers()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHelpers;
    }

    int CallerCore() const { return mFirstCore.load(std::memory_order_acquire); }

private:
    ChunkPool() = default;

    // The first caller's core, which no helper keeps to, seats one caller
    // at a time for its pass: a caller left free moved onto the cores of
    // its own helpers, where the two took turns beside another program
    // while the caller's core ran that program alone. A caller already
    // there is not moved; one that has moved keeps to it for the pass and
    // then gets its own cores back. Other callers meanwhile stay free.
    class CallerSeat
    {
    public:
        explicit CallerSeat(ChunkPool& pool) : mPool(pool)
        {
            int const core = pool.mFirstCore.load(std::memory_order_acquire);
            if (core < 0 || pool.mSeatTaken.exchange(true, std::memory_order_acquire))
                return;
            mSeated = true;
            if (current_core() == core)
                return;
            mBefore = own_cores();
            if (mBefore.known)
                keep_to_core(core);
        }
        ~CallerSeat()
        {
            if (!mSeated)
                return;
            keep_to_cores(mBefore);
            mPool.mSeatTaken.store(false, std::memory_order_release);
        }
        CallerSeat(CallerSeat const&) = delete;
        CallerSeat& operator=(CallerSeat const&) = delete;

    private:
        ChunkPool& mPool;
        bool mSeated = false;
        CoreSet mBefore;
    };

    // Runs pieces until none is left, starting with `first` when it is one.
    // The caller (pool given) wakes one more helper each time the pass has
    // run another while with pieces left, up to the most it may: a long
    // pass gets the whole team even after the helpers came late lately.
    static void Work(Job& job, int first, ChunkPool* pool = nullptr)
    {
        if (job.memberCall) {
            ParallelPieces pieces(job.next, job.pieces, first);
            job.memberCall(job.member, pieces);
            return;
        }
        // Only the caller reads the job's counts and start, which it wrote.
        int more = pool ? job.wanted - job.opened : 0;
        auto due = pool ? job.start + kJudgedPass : std::chrono::steady_clock::time_point();
        for (int i = first >= 0 ? first : job.next.fetch_add(1, std::memory_order_relaxed); i < job.pieces;
             i = job.next.fetch_add(1, std::memory_order_relaxed)) {
            int const begin = i * job.chunk;
            job.call(job.body, begin, std::min(job.count, begin + job.chunk));
            if (more > 0 && job.next.load(std::memory_order_relaxed) < job.pieces) {
                auto const now = std::chrono::steady_clock::now();
                if (now >= due) {
                    pool->WakeOneMore(job);
                    --more;
                    due = now + kJudgedPass;
                }
            }
        }
    }

    // Under the mutex. Each helper keeps to a core of its own, the next of
    // the process's cores after the one the first caller ran on: the system
    // puts a woken thread beside the one that woke it, and when other
    // programs hold every core, the helpers woken for a pass queued on two
    // or three cores, where the team got under two cores of the four or
    // five that were its share. A helper that loses its core holds up its
    // piece only, as before.
    void StartHelper()
    {
        if (mCores.empty()) {
            mCores = allowed_cores();
            mFirstCore.store(current_core(), std::memory_order_release);
        }
        int const first = mFirstCore.load(std::memory_order_relaxed);
        int const core = parallel_chunks_detail::HelperCore(mCores, first, ++mHelpers);
        std::thread([this, core] {
            keep_to_core(core);
            Serve();
        }).detach();
    }

    void WakeOneMore(Job& job)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mHelpers <= job.opened)
                StartHelper();
            if (job.seats++ == 0)
                mOpen.push_back(&job);
            ++job.opened;
        }
        mWake.notify_one();
    }

    // Under the mutex, after a pass that woke `opened` helpers: `joined` of
    // them took a piece. Only a pass long enough for a woken helper to come
    // on a quiet machine tells that helpers come late.
    void Learn(int opened, int joined, bool judged)
    {
        if (opened == 0 || (joined < opened && !judged))
            return;
        if (joined == opened) {
            // All came: twice as many may come next time.
            mHint = std::min(std::max(mHint, 2 * opened), kMaxTeam);
            mJoined8 = std::max(mJoined8, 8 * joined);
            return;
        }
        // Some came late: the next pass wakes about as many as came lately,
        // and one more.
        mJoined8 += (8 * joined - mJoined8) / 2;
        mHint = std::clamp((mJoined8 + 7) / 8 + 1, 1, kMaxTeam);
    }

    void Close(Job& job)
    {
        for (auto it = mOpen.begin(); it != mOpen.end(); ++it) {
            if (*it == &job) {
                mOpen.erase(it);
                return;
            }
        }
    }

    void Serve()
    {
        tInsideChunk = true;
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [this] { return !mOpen.empty(); });
            Job& job = *mOpen.front();
            if (--job.seats == 0)
                mOpen.pop_front();
            // A helper counts as one of the team only with a piece in hand:
            // the caller never waits for one that started nothing.
            int const first = job.next.fetch_add(1, std::memory_order_relaxed);
            if (first >= job.pieces)
                continue;
            ++job.joined;
            job.working.fetch_add(1, std::memory_order_relaxed);
            lock.unlock();
            set_float_mode(job.floatMode);
            std::exception_ptr error;
            try {
                Work(job, first);
            } catch (...) {
                error = std::current_exception();
                job.next.store(job.pieces);
            }
            lock.lock();
            if (error && !job.error)
                job.error = error;
            if (job.working.fetch_sub(1, std::memory_order_acq_rel) == 1)
                job.left.notify_one();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Job*> mOpen;
    int mHelpers = 0;
    // The cores helpers keep to, and where they begin.
    std::vector<int> mCores;
    // Set once under the mutex; callers read it without.
    std::atomic<int> mFirstCore{-1};
    std::atomic<bool> mSeatTaken{false};
    // Under the mutex: helpers to wake at most, and those that joined
    // lately, eighths of a helper.
    int mHint = kMaxTeam;
    int mJoined8 = 8 * kMaxTeam;
};

} // namespace

namespace parallel_chunks_detail {

bool InsideChunk()
{
    return tInsideChunk;
}

void Run(int count, int chunk, int threads, Call call, void* body)
{
    if (count <= 0)
        return;
    chunk = std::max(chunk, 1);
    int const pieces = int((static_cast<long long>(count) + chunk - 1) / chunk);
    int const team = std::min({threads, pieces, kMaxTeam});
    if (team <= 1) {
        // The same pieces in order: a body may rely on their bounds.
        InsideChunkScope inside;
        for (int begin = 0; begin < count; begin += chunk)
            call(body, begin, std::min(count, begin + chunk));
        return;
    }
    Job job;
    job.call = call;
    job.body = body;
    job.count = count;
    job.chunk = chunk;
    job.pieces = pieces;
    job.floatMode = float_mode();
    ChunkPool::Get().Run(job, team - 1);
}

void RunMembers(int pieces, int threads, MemberCall call, void const* member)
{
    if (pieces <= 0)
        return;
    int const team = std::min({threads, pieces, kMaxTeam});
    if (team <= 1) {
        InsideChunkScope inside;
        std::atomic<int> next{0};
        ParallelPieces own(next, pieces);
        call(member, own);
        return;
    }
    Job job;
    job.memberCall = call;
    job.member = member;
    job.count = pieces;
    job.pieces = pieces;
    job.floatMode = float_mode();
    ChunkPool::Get().Run(job, team - 1);
}

int Helpers()
{
    return ChunkPool::Get().Helpers();
}

int CallerCore()
{
    return ChunkPool::Get().CallerCore();
}

int HelperCore(std::vector<int> const& allowed, int first, int helper)
{
    if (allowed.empty())
        return -1;
    auto const at = std::lower_bound(allowed.begin(), allowed.end(), first);
    std::size_t const start = at == allowed.end() ? 0 : std::size_t(at - allowed.begin());
    return allowed[(start + std::size_t(std::max(helper, 0))) % allowed.size()];
}

int WakeHint()
{
    return ChunkPool::Get().Hint();
}

void SetWakeHint(int helpers)
{
    ChunkPool::Get().SetHint(helpers);
}

} // namespace parallel_chunks_detail

void parallel_chunks_leased(int count, int chunk, int perThread, parallel_chunks_detail::Call call, void* body)
{
    if (count <= 0)
        return;
    chunk = std::max(chunk, 1);
    perThread = std::max(perThread, 1);
    int const pieces = int((static_cast<long long>(count) + chunk - 1) / chunk);
    int const worth = int((static_cast<long long>(count) + perThread - 1) / perThread);
    int const wanted = std::min({ThreadBudget::Wanted(), pieces, worth});
    if (wanted <= 1) {
        parallel_chunks_detail::Run(count, chunk, 1, call, body);
        return;
    }
    ThreadBudget::Lease lease(wanted);
    parallel_chunks_detail::Run(count, chunk, lease.Threads(), call, body);
}
