// The threads of the fluid passes: chunks handed out as members come free,
// waits that sleep, and passes that run alone where the threads are taken.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "fluid/fluid_parallel_rows.h"
#include "fluid/fluid_thread_pool.h"
#include "fluid_test_support.h"

namespace {

double thread_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// What one Run did: how often each chunk ran, and on which threads.
struct RunRecord
{
    std::vector<std::atomic<int>> runs;
    std::mutex mutex;
    std::set<std::thread::id> members;
    int calls = 0;
    std::thread::id caller = std::this_thread::get_id();

    explicit RunRecord(int chunks) : runs(std::size_t(chunks)) {}

    void Member(ParallelPieces& chunks)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            members.insert(std::this_thread::get_id());
            ++calls;
        }
        for (int c = chunks.Take(); c >= 0; c = chunks.Take())
            ++runs[std::size_t(c)];
    }
};

} // namespace

// Every chunk once, however many members join; no more members than chunks
// or threads, each on its own thread, the calling thread among them.
TEST(FluidThreadPool, EveryChunkRunsOnceOnNoMoreMembersThanChunksOrThreads)
{
    struct Case
    {
        int threads, chunks;
    };
    Case const cases[] = {{1, 5}, {2, 1}, {2, 2}, {3, 7}, {8, 3}, {8, 100}, {16, 1000}, {4, 0}};
    FluidThreadPool pool;
    for (Case const& c : cases) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.chunks << " chunks, round " << round);
            RunRecord record(c.chunks);
            pool.Run(c.threads, c.chunks, [&](ParallelPieces& chunks) { record.Member(chunks); });
            for (int i = 0; i < c.chunks; ++i)
                ASSERT_EQ(record.runs[std::size_t(i)].load(), 1) << "chunk " << i;
            EXPECT_EQ(int(record.members.size()), record.calls);
            EXPECT_LE(record.calls, std::max(1, std::min(c.threads, c.chunks)));
            if (c.chunks > 0)
                EXPECT_EQ(record.members.count(record.caller), 1u);
        }
    }
    EXPECT_LE(pool.Workers(), 15);
}

// A Run from inside a member, or on another thread while one runs, does its
// whole pass on its own thread: neither waits for the other.
TEST(FluidThreadPool, ARunInsideAMemberOrBesideAnotherRunDoesItsPassAlone)
{
    FluidThreadPool pool;
    std::atomic<int> innerFailures{0};
    std::atomic<int> innerRuns{0};
    RunRecord outer(12);
    pool.Run(4, 12, [&](ParallelPieces& chunks) {
        outer.Member(chunks);
        // Twice: the first leaves the member still a member.
        for (int again = 0; again < 2; ++again) {
            RunRecord inner(9);
            pool.Run(4, 9, [&](ParallelPieces& own) { inner.Member(own); });
            for (int i = 0; i < 9; ++i)
                innerFailures += inner.runs[std::size_t(i)].load() != 1;
            innerFailures += inner.members.size() != 1 || inner.members.count(std::this_thread::get_id()) != 1;
            ++innerRuns;
        }
    });
    EXPECT_EQ(innerFailures.load(), 0);
    EXPECT_GE(innerRuns.load(), 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(outer.runs[std::size_t(i)].load(), 1);

    // Two threads running passes back to back on the same pool.
    std::atomic<int> failures{0};
    auto passes = [&](unsigned seed) {
        std::mt19937 rng(seed);
        for (int i = 0; i < 300; ++i) {
            int const chunks = int(rng() % 40);
            RunRecord record(chunks);
            pool.Run(1 + int(rng() % 8), chunks, [&](ParallelPieces& c) { record.Member(c); });
            for (int k = 0; k < chunks; ++k)
                failures += record.runs[std::size_t(k)].load() != 1;
        }
    };
    std::thread a(passes, 1u);
    std::thread b(passes, 2u);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
}

// A member that stops for a long while in its chunk (as one whose core went
// to another program) holds that chunk only: the other members take the
// rest of the rows meanwhile. With fixed shares per thread it would hold
// all of its share.
TEST(FluidThreadPool, AMemberStoppedInItsChunkLeavesTheOtherRowsToTheRest)
{
    int const rows = 40 * kFluidRowChunk + 3;
    for (int threads : {2, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        std::vector<std::thread::id> ranOn(static_cast<std::size_t>(rows));
        std::atomic<int> stoppedAt{-1};
        with_threads(threads, [&] {
            fluid_parallel_rows(0, rows - 1, [&](int y) {
                ranOn[std::size_t(y)] = std::this_thread::get_id();
                // The first member to start a chunk stops for a moment.
                int expected = -1;
                if (y % kFluidRowChunk == 0 && stoppedAt.compare_exchange_strong(expected, y))
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
            });
        });
        ASSERT_GE(stoppedAt.load(), 0);
        std::thread::id const stopper = ranOn[std::size_t(stoppedAt.load())];
        int stopperRows = 0;
        for (std::thread::id const& id : ranOn)
            stopperRows += id == stopper;
        // Its own chunk, and at most one more taken as it came back.
        EXPECT_GE(stopperRows, kFluidRowChunk);
        EXPECT_LE(stopperRows, 2 * kFluidRowChunk);
    }
}

// A waiter asleep on a count uses next to no processor time and wakes once
// the count reaches its value, not before; a follower too, once the count
// stands still.
TEST(FluidThreadPool, AWaiterSleepsUntilTheCountReachesItsValue)
{
    for (bool const follow : {false, true}) {
        SCOPED_TRACE(follow ? "follower" : "waiter");
        auto const wait = [follow](FluidCount const& c, int value) {
            return follow ? c.FollowAtLeast(value) : c.WaitAtLeast(value);
        };
        FluidCount count;
        std::atomic<int> seen{-1};
        double waiterCpu = 0;
        std::thread waiter([&] {
            double const before = thread_cpu_seconds();
            seen = wait(count, 3);
            waiterCpu = thread_cpu_seconds() - before;
        });
        auto const start = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            EXPECT_EQ(seen.load(), -1) << "woke at " << i;
            count.Increment();
        }
        waiter.join();
        double const wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(seen.load(), 3);
        // A spinning waiter would use about all of the wall time.
        EXPECT_LT(waiterCpu, 0.2 * wall);

        // Already there: returns at once with the count.
        count.Store(10);
        EXPECT_EQ(wait(count, 4), 10);
    }
}

// A follower keeps looking while its count moves, as a wavefront's row
// above does tile by tile, but not for long: a count that moves every 200 us
// towards a value half a second away leaves the follower asleep nearly all
// of that time.
TEST(FluidThreadPool, AFollowerOfACountThatKeepsMovingSleepsAfterAFewMilliseconds)
{
    FluidCount count;
    constexpr int kSteps = 2500;
    double waiterCpu = 0;
    int seen = -1;
    std::thread waiter([&] {
        double const before = thread_cpu_seconds();
        seen = count.FollowAtLeast(kSteps);
        waiterCpu = thread_cpu_seconds() - before;
    });
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(200 * (i + 1)));
        count.Increment();
    }
    waiter.join();
    double const wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(seen, kSteps);
    // Looking all the time would use about all of the wall time.
    EXPECT_LT(waiterCpu, 0.25 * wall) << "wall " << wall << " s";
}

// Between passes the workers sleep: the process uses next to no processor
// time while the calling thread rests after a pass on many threads.
TEST(FluidThreadPool, WorkersSleepBetweenPasses)
{
    FluidThreadPool pool;
    std::atomic<long> sum{0};
    pool.Run(8, 64, [&](ParallelPieces& chunks) {
        for (int c = chunks.Take(); c >= 0; c = chunks.Take())
            sum += c;
    });
    EXPECT_EQ(sum.load(), 64 * 63 / 2);
    double const before = process_cpu_seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    double const used = process_cpu_seconds() - before;
    // Seven spinning workers would use 2.8 s.
    EXPECT_LT(used, 0.2);
}
