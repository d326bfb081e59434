#include "parameters/float_mode.h"
#include "parameters/parallel_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#ifdef __linux__
#include <sched.h>
#endif

namespace {

using Piece = std::pair<int, int>;

struct Seen
{
    std::mutex mutex;
    std::vector<Piece> pieces;
    std::set<std::thread::id> threads;
    std::vector<int> visits;

    explicit Seen(int count) : visits(std::size_t(std::max(count, 0)), 0) {}

    void Add(int begin, int end)
    {
        std::lock_guard<std::mutex> lock(mutex);
        pieces.emplace_back(begin, end);
        threads.insert(std::this_thread::get_id());
        for (int i = begin; i < end; ++i)
            ++visits[std::size_t(i)];
    }
};

// The pieces depend on the count and the chunk alone: every team cuts the
// same ones, each item once, the last piece the short one.
TEST(ParallelChunks, EveryTeamCutsTheSamePiecesAndVisitsEachItemOnce)
{
    struct Row
    {
        int count, chunk;
        std::vector<Piece> pieces;
    };
    Row const rows[] = {
        {0, 4, {}},
        {1, 4, {{0, 1}}},
        {4, 4, {{0, 4}}},
        {10, 4, {{0, 4}, {4, 8}, {8, 10}}},
        {7, 1, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}}},
        {9, 0, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}}},
    };
    for (Row const& row : rows) {
        for (int team : {1, 2, 3, 8}) {
            Seen seen(row.count);
            parallel_chunks_on(team, row.count, row.chunk, [&](int begin, int end) { seen.Add(begin, end); });
            std::sort(seen.pieces.begin(), seen.pieces.end());
            EXPECT_EQ(seen.pieces, row.pieces) << row.count << " by " << row.chunk << " on " << team;
            EXPECT_TRUE(std::all_of(seen.visits.begin(), seen.visits.end(), [](int v) { return v == 1; }))
                << row.count << " by " << row.chunk << " on " << team;
        }
    }
}

TEST(ParallelChunks, ATeamNeverOutnumbersItsSizeOrItsPieces)
{
    struct Row
    {
        int team, count, chunk, most;
    };
    for (Row row : {Row{3, 3000, 10, 3}, Row{8, 25, 10, 3}, Row{1, 500, 1, 1}, Row{2, 1000, 7, 2}}) {
        Seen seen(row.count);
        parallel_chunks_on(row.team, row.count, row.chunk, [&](int begin, int end) {
            seen.Add(begin, end);
            // Long enough that helpers get to join.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
        EXPECT_LE(int(seen.threads.size()), row.most) << row.team << " threads, " << row.count << " items";
    }
}

TEST(ParallelChunks, SmallWorkRunsOnTheCallingThreadAlone)
{
    // 100 items and at least 100 per thread: a team is not worth waking.
    Seen seen(100);
    parallel_chunks(100, 10, 100, [&](int begin, int end) { seen.Add(begin, end); });
    ASSERT_EQ(seen.threads.size(), 1u);
    EXPECT_EQ(*seen.threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(seen.pieces.size(), 10u) << "the same pieces as on a team";
}

TEST(ParallelChunks, APassInsideAPieceRunsOnItsThread)
{
    std::atomic<bool> strayed{false};
    parallel_chunks_on(4, 8, 1, [&](int, int) {
        std::thread::id const self = std::this_thread::get_id();
        parallel_chunks(64, 1, 1, [&](int, int) {
            if (std::this_thread::get_id() != self)
                strayed = true;
        });
    });
    EXPECT_FALSE(strayed.load());
}

TEST(ParallelChunks, AThrowingPieceReachesTheCallerAndTheHelpersServeOn)
{
    for (int team : {1, 4}) {
        std::atomic<int> ran{0};
        EXPECT_THROW(parallel_chunks_on(team, 100, 1,
                                        [&](int begin, int) {
                                            ++ran;
                                            if (begin == 37)
                                                throw std::runtime_error("piece 37");
                                        }),
                     std::runtime_error)
            << team;
        EXPECT_LE(ran.load(), 100);
        Seen seen(50);
        parallel_chunks_on(team, 50, 5, [&](int begin, int end) { seen.Add(begin, end); });
        EXPECT_EQ(seen.pieces.size(), 10u) << "the next pass after the failure, on " << team;
    }
}

// The bits of a pass whose pieces each write their own items: the squares
// of the indices summed piece by piece. Each piece takes a while, so that
// the pass is long enough to tell whether woken helpers came.
std::vector<long long> piece_sums(int team, int count, int chunk)
{
    std::vector<long long> out(std::size_t(count), -1);
    parallel_chunks_on(team, count, chunk, [&](int begin, int end) {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        long long sum = 0;
        for (int i = begin; i < end; ++i) {
            sum += static_cast<long long>(i) * i;
            out[std::size_t(i)] = sum;
        }
    });
    return out;
}

// Passes of pieces long enough that every helper woken comes in time.
void passes_helpers_come_to()
{
    for (int pass = 0; pass < 8; ++pass) {
        parallel_chunks_on(8, 64, 1, [](int, int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }
}

// Helpers held up elsewhere come too late for a pass: the passes after it
// wake fewer, and as many again once they come. The team only changes who
// computes a piece, never the pieces: the bits are those of one thread.
TEST(ParallelChunks, TheTeamFollowsTheHelpersThatCameInTimeAndNeverChangesTheBits)
{
    int const count = 1000, chunk = 7;
    std::vector<long long> const alone = piece_sums(1, count, chunk);
    passes_helpers_come_to();
    ASSERT_GE(parallel_chunks_detail::WakeHint(), 7);

    // Eight members held in their pieces on another thread: every helper the
    // pool has for a team of eight is busy.
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;
    bool release = false;
    std::thread busy([&] {
        parallel_chunks_on(8, 8, 1, [&](int, int) {
            std::unique_lock<std::mutex> lock(mutex);
            ++holding;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        });
    });
    bool held = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        held = changed.wait_for(lock, std::chrono::seconds(20), [&] { return holding == 8; });
    }
    if (held) {
        for (int pass = 0; pass < 12; ++pass)
            EXPECT_EQ(piece_sums(8, count, chunk), alone) << "pass " << pass << " with the helpers away";
        EXPECT_LE(parallel_chunks_detail::WakeHint(), 2) << "helpers that never came are woken again and again";
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    busy.join();
    ASSERT_TRUE(held) << "the eight members of the busy pass never all started";

    // A long pass begun with the one helper that came lately wakes more as
    // it goes on.
    parallel_chunks_detail::SetWakeHint(1);
    Seen seen(64);
    parallel_chunks_on(8, 64, 1, [&](int begin, int end) {
        seen.Add(begin, end);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_GE(int(seen.threads.size()), 5) << "a long pass kept the team it began with";

    passes_helpers_come_to();
    EXPECT_GE(parallel_chunks_detail::WakeHint(), 7) << "the team does not grow back once helpers come";
    for (int team : {2, 3, 8})
        EXPECT_EQ(piece_sums(team, count, chunk), alone) << "on " << team;
}

// One member stopped inside its piece holds that piece only: the others
// finish every other piece meanwhile, and the pass waits for no one else.
TEST(ParallelChunks, AMemberStoppedInItsPieceHoldsThatPieceOnly)
{
    for (int team : {2, 3, 8}) {
        int const pieces = 40;
        std::atomic<int> done{0};
        std::atomic<bool> stopped{false};
        int doneWhileStopped = -1;
        std::thread::id const caller = std::this_thread::get_id();
        parallel_chunks_on(team, pieces, 1, [&](int, int) {
            bool expected = false;
            // The first piece a helper takes, or the caller's second when
            // no helper comes: either way a member of the team stops.
            bool const stop = (std::this_thread::get_id() != caller || done.load() > 0)
                && stopped.compare_exchange_strong(expected, true);
            if (stop) {
                for (int waited = 0; waited < 2000 && done.load() < pieces - 1; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                doneWhileStopped = done.load();
            }
            ++done;
        });
        EXPECT_EQ(done.load(), pieces) << "on " << team;
        EXPECT_EQ(doneWhileStopped, pieces - 1) << "the other pieces waited for the stopped member, on " << team;
    }
}

// One helper after another takes the next core of those allowed, from
// the one the first caller ran on, so that woken helpers are not queued
// together on a few cores.
TEST(ParallelChunks, HelpersKeepToTheNextCoresAfterTheFirstCallers)
{
    struct Row
    {
        std::vector<int> allowed;
        int first;
        std::vector<int> cores; // of helpers 1, 2, ...
    };
    Row const rows[] = {
        {{7, 8, 9, 10}, 8, {9, 10, 7, 8, 9}},
        {{7, 8, 9, 10}, 3, {8, 9, 10, 7}},
        {{7, 8, 9, 10}, 20, {8, 9}},
        {{0, 2, 4, 6}, 3, {6, 0, 2, 4}},
        {{0, 2, 4, 6}, -1, {2, 4}},
        {{5}, 5, {5, 5}},
        {{}, 0, {-1}},
    };
    for (Row const& row : rows)
        for (std::size_t i = 0; i < row.cores.size(); ++i)
            EXPECT_EQ(parallel_chunks_detail::HelperCore(row.allowed, row.first, int(i) + 1), row.cores[i])
                << "helper " << i + 1 << " from core " << row.first << " of " << row.allowed.size();
}

#ifdef __linux__
std::vector<int> cores_of_this_thread()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cores.push_back(c);
    return cores;
}

TEST(ParallelChunks, EveryHelperRunsOnOneCoreOfTheProcessesOwnAndNoTwoShareOne)
{
    std::vector<int> const allowed = cores_of_this_thread();
    ASSERT_FALSE(allowed.empty());
    std::thread::id const caller = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, std::vector<int>>> helpers;
    parallel_chunks_on(4, 64, 1, [&](int, int) {
        if (std::this_thread::get_id() != caller) {
            std::vector<int> const cores = cores_of_this_thread();
            std::lock_guard<std::mutex> lock(mutex);
            if (std::none_of(helpers.begin(), helpers.end(),
                             [](auto const& h) { return h.first == std::this_thread::get_id(); }))
                helpers.emplace_back(std::this_thread::get_id(), cores);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    });
    ASSERT_FALSE(helpers.empty()) << "no helper came in 32 ms";
    std::set<int> taken;
    for (auto const& h : helpers) {
        ASSERT_EQ(h.second.size(), 1u) << "a helper free to run on any of " << allowed.size() << " cores";
        EXPECT_TRUE(std::binary_search(allowed.begin(), allowed.end(), h.second.front()))
            << "core " << h.second.front() << " is not one of the process's";
        taken.insert(h.second.front());
    }
    // The cores go round only once there are more helpers than cores.
    if (parallel_chunks_detail::Helpers() < int(allowed.size()))
        EXPECT_EQ(taken.size(), helpers.size()) << "two helpers keep to the same core";
    EXPECT_EQ(cores_of_this_thread(), allowed) << "the caller itself was bound";
}

void keep_this_thread_to(std::vector<int> const& cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores)
        CPU_SET(c, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

// A caller that moved onto a helper's core took turns with its own helper
// there while the first caller's core ran another program alone.
TEST(ParallelChunks, ACallerThatMovedKeepsToTheFirstCallersCoreForItsPassAndOneCallerAtATime)
{
    std::vector<int> const allowed = cores_of_this_thread();
    if (allowed.size() < 2)
        GTEST_SKIP() << "one core: nowhere else to move";
    parallel_chunks_on(4, 64, 1, [](int, int) { std::this_thread::sleep_for(std::chrono::microseconds(100)); });
    int const seat = parallel_chunks_detail::CallerCore();
    ASSERT_TRUE(std::binary_search(allowed.begin(), allowed.end(), seat)) << "core " << seat;
    int const away = allowed[allowed[0] == seat ? 1 : 0];

    // The cores the caller of a pass may run on while it runs its pieces;
    // with hold, its pieces wait until hold is lowered.
    auto coresInPass = [](std::atomic<bool>* entered, std::atomic<bool>* hold) {
        std::thread::id const caller = std::this_thread::get_id();
        std::mutex mutex;
        std::vector<std::vector<int>> seen;
        parallel_chunks_on(4, 16, 1, [&](int, int) {
            if (std::this_thread::get_id() == caller) {
                std::vector<int> const cores = cores_of_this_thread();
                std::lock_guard<std::mutex> lock(mutex);
                seen.push_back(cores);
                if (entered)
                    *entered = true;
            }
            // Long enough that the caller takes a piece before the helpers take all.
            auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            do
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            while (hold && hold->load() && std::chrono::steady_clock::now() < until);
        });
        return seen;
    };

    keep_this_thread_to({away});
    std::atomic<bool> entered{false};
    std::atomic<bool> hold{true};
    std::vector<std::vector<int>> other;
    std::thread second([&] {
        keep_this_thread_to({away});
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!entered.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        other = coresInPass(nullptr, nullptr);
        hold = false;
    });
    std::vector<std::vector<int>> const first = coresInPass(&entered, &hold);
    second.join();
    EXPECT_EQ(cores_of_this_thread(), std::vector<int>{away}) << "the caller's own cores not put back";
    keep_this_thread_to(allowed);

    ASSERT_TRUE(entered.load());
    ASSERT_FALSE(first.empty());
    for (auto const& cores : first)
        EXPECT_EQ(cores, std::vector<int>{seat}) << "the caller that moved ran its pass off the seat";
    ASSERT_FALSE(other.empty());
    for (auto const& cores : other)
        EXPECT_EQ(cores, std::vector<int>{away}) << "a second caller took the seat while the first held it";
}
#endif

#if defined(__SSE__) || defined(__x86_64__)
// Helpers compute every piece in the caller's denormal mode, whichever it is.
TEST(ParallelChunks, HelpersTakeTheCallersFloatMode)
{
    unsigned const before = _mm_getcsr();
    for (bool flush : {true, false, true}) {
        if (flush)
            enable_flush_to_zero();
        else
            _mm_setcsr(before & ~0x8040u);
        std::atomic<int> differing{0};
        parallel_chunks_on(4, 64, 1, [&](int, int) {
            if (is_flush_to_zero_enabled() != flush)
                ++differing;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        });
        EXPECT_EQ(differing.load(), 0) << (flush ? "flushing" : "keeping") << " denormals";
    }
    _mm_setcsr(before);
}
#endif

} // namespace
