#include "parameters/parallel_chunks.h"

#include "parameters/thread_budget.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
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
    // Under the pool's mutex.
    int seats = 0;
    int working = 0;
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
            for (; mHelpers < helpers; ++mHelpers)
                std::thread([this] { Serve(); }).detach();
            job.seats = helpers;
            mOpen.push_back(&job);
        }
        // As many helpers woken as the job seats, not every one asleep.
        for (int i = 0; i < helpers; ++i)
            mWake.notify_one();
        std::exception_ptr error;
        {
            InsideChunkScope inside;
            try {
                Work(job);
            } catch (...) {
                error = std::current_exception();
                job.next.store(job.pieces);
            }
        }
        std::unique_lock<std::mutex> lock(mMutex);
        // Every piece is taken: a helper that has not joined yet never will.
        Close(job);
        job.left.wait(lock, [&] { return job.working == 0; });
        if (!error)
            error = job.error;
        lock.unlock();
        if (error)
            std::rethrow_exception(error);
    }

    int Helpers()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHelpers;
    }

private:
    ChunkPool() = default;

    static void Work(Job& job, bool helper = false)
    {
        if (job.memberCall) {
            int const first = helper ? job.next.fetch_add(1, std::memory_order_relaxed) : -1;
            if (helper && first >= job.pieces)
                return;
            ParallelPieces pieces(job.next, job.pieces, first);
            job.memberCall(job.member, pieces);
            return;
        }
        for (;;) {
            int const i = job.next.fetch_add(1, std::memory_order_relaxed);
            if (i >= job.pieces)
                return;
            int const begin = i * job.chunk;
            job.call(job.body, begin, std::min(job.count, begin + job.chunk));
        }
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
            ++job.working;
            lock.unlock();
            set_float_mode(job.floatMode);
            std::exception_ptr error;
            try {
                Work(job, true);
            } catch (...) {
                error = std::current_exception();
                job.next.store(job.pieces);
            }
            lock.lock();
            if (error && !job.error)
                job.error = error;
            if (--job.working == 0)
                job.left.notify_one();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Job*> mOpen;
    int mHelpers = 0;
};

// More helpers than this only queue for the same cores.
constexpr int kMaxTeam = 64;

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
