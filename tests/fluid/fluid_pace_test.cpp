// The choice of a fluid pass between the whole team and one thread.
#include <gtest/gtest.h>

#include <vector>

#include "fluid/fluid_pace.h"

namespace {

// The thread counts of the next n runs, each recorded at the given seconds
// for a million cells.
std::vector<int> next_runs(FluidPace& pace, int n, double teamSeconds, double oneSeconds)
{
    std::vector<int> threads;
    for (int i = 0; i < n; ++i) {
        int const t = pace.Threads(8);
        threads.push_back(t);
        pace.Record(t, t > 1 ? teamSeconds : oneSeconds, 1e6);
    }
    return threads;
}

int runs_on_team(std::vector<int> const& threads)
{
    int n = 0;
    for (int t : threads)
        n += t > 1;
    return n;
}

TEST(FluidPace, APassRunsOnTheFasterSideAndChecksTheOtherLessOftenWhileItKeepsWinning)
{
    FluidPace pace;
    // The team first, then one thread, each measured once.
    EXPECT_EQ(next_runs(pace, 2, 1.0, 0.1), (std::vector<int>{8, 1}));
    // The team is slower: one thread, with a check of the team every 8th run.
    std::vector<int> const first = next_runs(pace, 8, 1.0, 0.1);
    EXPECT_EQ(runs_on_team(first), 1);
    EXPECT_EQ(first.back(), 8);
    // Confirmed: the next check comes after 16 runs, then 32.
    std::vector<int> const second = next_runs(pace, 16, 1.0, 0.1);
    EXPECT_EQ(runs_on_team(second), 1);
    EXPECT_EQ(second.back(), 8);
    EXPECT_EQ(runs_on_team(next_runs(pace, 31, 1.0, 0.1)), 0);
    // The machine calms down: the check finds the team faster, and it stays.
    EXPECT_EQ(next_runs(pace, 1, 0.01, 0.1), (std::vector<int>{8}));
    std::vector<int> const calm = next_runs(pace, 8, 0.01, 0.1);
    EXPECT_EQ(runs_on_team(calm), 7) << "one thread is checked again after 8 runs";
    EXPECT_EQ(calm.back(), 1);
}

TEST(FluidPace, ATeamOfOneTinyBoxesAndTheBenchmarkSwitchLeaveTheTeam)
{
    FluidPace pace;
    EXPECT_EQ(pace.Threads(1), 1);
    EXPECT_EQ(pace.Threads(8), 8);
    pace.Record(8, 1.0, 100); // too few cells to say anything
    EXPECT_EQ(pace.Threads(8), 8) << "the team is not measured yet";
    pace.Record(8, 1.0, 1e6);
    EXPECT_EQ(pace.Threads(8), 1);
    pace.Record(1, 0.1, 1e6);
    FluidPace::SetAlwaysTeam(true);
    EXPECT_EQ(pace.Threads(8), 8);
    FluidPace::SetAlwaysTeam(false);
    EXPECT_EQ(pace.Threads(8), 1);
}

} // namespace
