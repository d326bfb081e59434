#include "parameters/parallel_chunks.h"
#include "parameters/thread_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// Two leases held together on a budget of 8: what each gets and what is
// left. A team of one is the asking thread alone and takes nothing.
TEST(ThreadBudget, TwoLeasesTogetherNeverTakeMoreThanTheMachine)
{
    struct Row
    {
        int first, second;
        int firstGets, secondGets, left;
    };
    Row const rows[] = {
        {8, 8, 8, 1, 0}, {5, 8, 5, 3, 0}, {7, 8, 7, 1, 1}, {1, 8, 1, 8, 0},
        {3, 3, 3, 3, 2}, {0, 2, 1, 2, 6}, {12, 4, 8, 1, 0}, {6, 1, 6, 1, 2},
    };
    for (Row const& row : rows) {
        ThreadBudget budget(8);
        ThreadBudget::Lease first(budget, row.first);
        ThreadBudget::Lease second(budget, row.second);
        EXPECT_EQ(first.Threads(), row.firstGets) << row.first << " then " << row.second;
        EXPECT_EQ(second.Threads(), row.secondGets) << row.first << " then " << row.second;
        EXPECT_EQ(budget.Free(), row.left) << row.first << " then " << row.second;
    }
}

TEST(ThreadBudget, ALeaseGivesItsThreadsBack)
{
    ThreadBudget budget(6);
    {
        ThreadBudget::Lease lease(budget, 4);
        EXPECT_EQ(lease.Threads(), 4);
        EXPECT_EQ(budget.Free(), 2);
        ThreadBudget::Lease starved(budget, 4);
        EXPECT_EQ(starved.Threads(), 2);
    }
    EXPECT_EQ(budget.Free(), 6);
    ThreadBudget::Lease again(budget, 6);
    EXPECT_EQ(again.Threads(), 6) << "the threads given back are there for the next pass";
}

// Threads that lease and give back in a race: the teams held at any one
// moment never add up to more than the budget.
TEST(ThreadBudget, RacingLeasesStayWithinTheBudget)
{
    ThreadBudget budget(8);
    std::atomic<int> held{0};
    std::atomic<int> most{0};
    std::atomic<bool> over{false};
    auto worker = [&](int wanted) {
        for (int i = 0; i < 2000; ++i) {
            ThreadBudget::Lease lease(budget, wanted);
            int const team = lease.Threads() > 1 ? lease.Threads() : 0;
            int const now = held.fetch_add(team) + team;
            if (now > budget.Total())
                over = true;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            held.fetch_sub(team);
        }
    };
    std::vector<std::thread> threads;
    for (int wanted : {8, 3, 5, 2})
        threads.emplace_back(worker, wanted);
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(over.load()) << "at most " << most.load() << " threads held together";
    EXPECT_EQ(budget.Free(), budget.Total());
}

#ifdef _OPENMP
TEST(ThreadBudget, APassInsideAParallelRegionOrAPieceWantsOneThread)
{
    int const before = omp_get_max_threads();
    omp_set_num_threads(4);
    EXPECT_EQ(ThreadBudget::Wanted(), 4);
    std::atomic<int> insideRegion{0};
    std::atomic<int> regionThreads{0};
#pragma omp parallel num_threads(2)
    {
        insideRegion.fetch_add(ThreadBudget::Wanted());
        regionThreads.fetch_add(1);
    }
    EXPECT_EQ(insideRegion.load(), regionThreads.load()) << "one thread wanted by each member of the region";
    std::atomic<int> insidePiece{0};
    parallel_chunks_on(3, 30, 10, [&](int, int) { insidePiece.fetch_add(ThreadBudget::Wanted()); });
    EXPECT_EQ(insidePiece.load(), 3);
    EXPECT_EQ(ThreadBudget::Wanted(), 4) << "the caller wants its team again after the pass";
    omp_set_num_threads(before);
}
#endif

} // namespace
