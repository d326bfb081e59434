#pragma once

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <vector>

// The parallel row loop of the pixel passes. [0, count) is cut into pieces
// of `chunk` items (the last one shorter) that are handed out one at a time
// to whichever thread of the team is free, so a thread that loses its core
// to another program holds up one piece, not a fixed share of the pass. The
// pieces depend only on count and chunk, never on the team: a pass whose
// pieces each compute their own items gives the same bits on any number of
// threads. The calling thread works in the team; helpers sleep between
// passes, and a helper that wakes after every piece is taken is not waited
// for, so a small pass costs little more than on one thread. A pass wakes
// about as many helpers as came in time in the passes before it (and one
// more, to find out whether more would): when other programs hold the
// cores, helpers that would only come after the pass are not woken. Each
// helper keeps to a core of its own, so that a team shares the machine's
// cores with other programs instead of queueing on a few of them; the
// first caller's core is left to the callers, and one that has moved
// elsewhere keeps to it for its pass.

// The pieces of a pass as one member of its team takes them: Take gives the
// next piece no member has taken yet, or -1 once all are.
class ParallelPieces
{
public:
    ParallelPieces(std::atomic<int>& next, int count, int first = -1) : mNext(next), mCount(count), mFirst(first) {}
    int Take()
    {
        if (mFirst >= 0) {
            int const c = mFirst;
            mFirst = -1;
            return c;
        }
        int const c = mNext.fetch_add(1, std::memory_order_relaxed);
        return c < mCount ? c : -1;
    }

private:
    std::atomic<int>& mNext;
    int mCount;
    int mFirst;
};

namespace parallel_chunks_detail {

using Call = void (*)(void* body, int begin, int end);
using MemberCall = void (*)(void const* member, ParallelPieces& pieces);

// Whether this thread runs a piece (or is a helper): a pass started inside
// one runs on its own thread alone.
bool InsideChunk();

// The pieces of [0, count) on a team of at most `threads`, the caller one of it.
void Run(int count, int chunk, int threads, Call call, void* body);

// member(pieces) once on each member of a team of at most `threads`, the
// caller one of it, for passes whose members keep state across their
// pieces; a helper joins only once it holds a piece.
void RunMembers(int pieces, int threads, MemberCall call, void const* member);

// Helpers started so far, for the tests.
int Helpers();

// The core the first caller ran on, which a caller keeps to for its pass
// when it has moved away (one caller at a time); -1 before any helper.
int CallerCore();

// The core the helper-th helper (1, 2, ...) keeps to: the helper-th of the
// cores `allowed` (ascending) after the first of them at or above `first`,
// round again past the last; -1 when none is allowed.
int HelperCore(std::vector<int> const& allowed, int first, int helper);

// How many helpers the next pass wakes at most, for the tests: about as many
// as came in time to take a piece in the passes lately, and one more.
int WakeHint();
void SetWakeHint(int helpers);

} // namespace parallel_chunks_detail

// body(begin, end) for every piece, on a team of at most `threads` (and at
// most one thread per piece). For tests and for callers that hold a lease.
template <class Body>
void parallel_chunks_on(int threads, int count, int chunk, Body&& body)
{
    using B = std::remove_reference_t<Body>;
    parallel_chunks_detail::Run(count, chunk, threads,
                                [](void* b, int begin, int end) { (*static_cast<B*>(b))(begin, end); },
                                const_cast<void*>(static_cast<void const*>(&body)));
}

// member(ParallelPieces&) once on each member of a team of at most
// `threads`, each taking pieces 0 .. pieces - 1 as it comes free.
template <class Member>
void parallel_members_on(int threads, int pieces, Member const& member)
{
    parallel_chunks_detail::RunMembers(
        pieces, threads, [](void const* m, ParallelPieces& p) { (*static_cast<Member const*>(m))(p); }, &member);
}

// The same on a team leased from the machine's thread budget: as large as
// the caller's OpenMP team size allows, at most one thread per `perThread`
// items (the least work that pays for waking a helper), and one thread
// when the budget is spent.
void parallel_chunks_leased(int count, int chunk, int perThread, parallel_chunks_detail::Call call, void* body);

template <class Body>
void parallel_chunks(int count, int chunk, int perThread, Body&& body)
{
    using B = std::remove_reference_t<Body>;
    parallel_chunks_leased(count, chunk, perThread,
                           [](void* b, int begin, int end) { (*static_cast<B*>(b))(begin, end); },
                           const_cast<void*>(static_cast<void const*>(&body)));
}
