// The choice of a fluid pass among the whole team, half of it, a quarter and
// one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fluid/fluid_pace.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// Seconds per million cells on the team, on half of it, on a quarter and on
// one thread.
struct Times
{
    double team, half, quarter, one;
};

// The thread counts of the next n runs on a team of team, each recorded at
// its times for a million cells.
std::vector<int> next_runs(FluidPace& pace, int n, Times times, int team = 8)
{
    std::vector<int> threads;
    for (int i = 0; i < n; ++i) {
        int const t = pace.Threads(team);
        threads.push_back(t);
        double const seconds = t == team                  ? times.team
                               : t == 1                    ? times.one
                               : t == FluidPace::Half(team) ? times.half
                                                           : times.quarter;
        pace.Record(t, seconds, 1e6);
    }
    return threads;
}

// runs runs of winner, then the checks of the others.
std::vector<int> winner_then_checks(int winner, int runs, std::vector<int> const& checks)
{
    std::vector<int> expected(runs, winner);
    expected.insert(expected.end(), checks.begin(), checks.end());
    return expected;
}

Times const kHalfFastest{1.0, 0.3, 0.4, 0.5};
Times const kTeamFastest{0.2, 0.3, 0.4, 0.5};
Times const kQuarterFastest{1.0, 0.6, 0.3, 0.5};
Times const kOneFastest{1.0, 0.6, 0.55, 0.5};

struct LadderCase
{
    int team;
    Times times;
    std::vector<int> ladder; // the first runs, one on each choice down to the first slower than the one above
    int fastest;
    std::vector<int> checks; // the others, in the order they are checked
};

LadderCase const kLadders[] = {
    // The team twice, then no run on fewer threads once a choice was slower
    // than the one above: one thread is never run while the half wins.
    {8, kHalfFastest, {8, 8, 4, 2}, 4, {8, 2}},
    // Only the neighbours on the ladder are checked.
    {8, kTeamFastest, {8, 8, 4}, 8, {4}},
    {8, kQuarterFastest, {8, 8, 4, 2, 1}, 2, {4, 1}},
    {8, kOneFastest, {8, 8, 4, 2, 1}, 1, {2}},
    {14, kQuarterFastest, {14, 14, 7, 3, 1}, 3, {7, 1}},
    // A quarter would be one thread: no quarter.
    {6, kHalfFastest, {6, 6, 3, 1}, 3, {6, 1}},
    {5, kHalfFastest, {5, 5, 2, 1}, 2, {5, 1}},
    {4, kHalfFastest, {4, 4, 2, 1}, 2, {4, 1}},
    // Too small to halve: the team and one thread only.
    {3, kHalfFastest, {3, 3, 1}, 1, {3}},
    {2, kTeamFastest, {2, 2, 1}, 2, {1}},
    {2, kOneFastest, {2, 2, 1}, 1, {2}},
};

TEST(FluidPace, TheChoicesAreMeasuredFromTheTeamDownUntilOneIsSlowerThenTheFastestRunsAndTheOthersAreCheckedLessOftenWhileItWins)
{
    for (LadderCase const& c : kLadders) {
        SCOPED_TRACE(testing::Message() << "team " << c.team << ", fastest " << c.fastest);
        FluidPace pace;
        EXPECT_EQ(next_runs(pace, int(c.ladder.size()), c.times, c.team), c.ladder);
        // A round of checks after 8 runs, then after 16, 32 ... up to 256.
        for (int interval : {8, 16, 32, 64, 128, 256, 256}) {
            std::vector<int> const expected = winner_then_checks(c.fastest, interval - 1, c.checks);
            ASSERT_EQ(next_runs(pace, int(expected.size()), c.times, c.team), expected) << "interval " << interval;
        }
    }
}

struct ChangeCase
{
    char const* what;
    int team;
    Times before, after;
    int winnerBefore, winnerAfter;
    std::vector<int> checksBefore, checksAfter;
    int firstRuns; // the runs of the first round
};

ChangeCase const kChanges[] = {
    {"a calm machine brings the team back", 8, kHalfFastest, {0.05, 0.3, 0.4, 0.5}, 4, 8, {8, 2}, {4}, 4},
    {"a quarter of the team gets faster than one thread", 8, kOneFastest, {1.0, 0.6, 0.2, 0.5}, 1, 2, {2}, {4, 1}, 5},
    {"half the team of four gets faster than one thread", 4, kOneFastest, {1.0, 0.2, 0.55, 0.5}, 1, 2, {2}, {4, 1}, 4},
    {"the team of two comes back", 2, kOneFastest, {0.05, 0.6, 0.55, 0.5}, 1, 2, {2}, {1}, 3},
};

TEST(FluidPace, ACheckThatFindsAnotherChoiceFasterSwitchesToItAndChecksAgainAfterTheFirstInterval)
{
    for (ChangeCase const& c : kChanges) {
        SCOPED_TRACE(c.what);
        FluidPace pace;
        int const checks = int(c.checksBefore.size());
        // Measured, then two rounds of checks confirm the winner: next at 32.
        next_runs(pace, c.firstRuns + 7 + checks + 15 + checks, c.before, c.team);
        // The change shows only at the check, not in the winner's own runs.
        EXPECT_EQ(next_runs(pace, 31 + checks, c.after, c.team),
                  winner_then_checks(c.winnerBefore, 31, c.checksBefore));
        EXPECT_EQ(next_runs(pace, 7 + int(c.checksAfter.size()), c.after, c.team),
                  winner_then_checks(c.winnerAfter, 7, c.checksAfter));
    }
}

TEST(FluidPace, OneSlowRunOfTheWinnerKeepsItTwoInARowSendThePassToTheNextFastestAndTheOthersAreCheckedSoon)
{
    Times const slowTeam{2.0, 0.3, 0.4, 0.5};
    FluidPace pace;
    // Measured (the team twice and the half), then two rounds of checks:
    // the next would come after 32 runs.
    next_runs(pace, 3 + 7 + 1 + 15 + 1, kTeamFastest);
    EXPECT_EQ(next_runs(pace, 1, slowTeam), (std::vector<int>{8}));
    EXPECT_EQ(next_runs(pace, 1, kTeamFastest), (std::vector<int>{8})) << "one slow run moved the pass";
    EXPECT_EQ(next_runs(pace, 2, slowTeam), (std::vector<int>{8, 8}));
    EXPECT_EQ(next_runs(pace, 9, kTeamFastest), winner_then_checks(4, 7, {8, 2}));
    EXPECT_EQ(next_runs(pace, 1, kTeamFastest), (std::vector<int>{8})) << "the check found the team fast again";
}

TEST(FluidPace, ACheckReplacesTheOlderTimeSoAChoiceThatGotSlowerIsNotTakenForItsPast)
{
    FluidPace pace;
    next_runs(pace, 5 + 7, kQuarterFastest);
    // Half the team has lost its cores since it was measured.
    EXPECT_EQ(next_runs(pace, 2, {1.0, 0.9, 0.3, 0.5}), (std::vector<int>{4, 1}));
    // Then the quarter too: the pass goes to one thread, the next fastest,
    // not to the half's old time.
    EXPECT_EQ(next_runs(pace, 3, {1.0, 0.9, 2.0, 0.5}), (std::vector<int>{2, 2, 1}));
}

TEST(FluidPace, ATeamOfOneTinyBoxesTheBenchmarkSwitchAndANewTeamSize)
{
    FluidPace pace;
    EXPECT_EQ(pace.Threads(1), 1);
    EXPECT_EQ(pace.Threads(8), 8);
    pace.Record(8, 1.0, 100); // too few cells to say anything
    EXPECT_EQ(pace.Threads(8), 8) << "the team is not measured yet";
    pace.Record(8, 1.0, 1e6);
    EXPECT_EQ(pace.Threads(8), 8) << "the team is measured twice";
    pace.Record(8, 1.0, 1e6);
    EXPECT_EQ(pace.Threads(8), 4);
    pace.Record(4, 0.5, 1e6);
    EXPECT_EQ(pace.Threads(8), 2);
    pace.Record(2, 0.3, 1e6);
    EXPECT_EQ(pace.Threads(8), 1);
    pace.Record(1, 0.1, 1e6);
    EXPECT_EQ(pace.Threads(8), 1);
    pace.Record(1, 0.1, 1e6);
    FluidPace::SetAlwaysTeam(true);
    EXPECT_EQ(pace.Threads(8), 8);
    // A forced run, however fast, leaves the choice alone.
    pace.Record(8, 0.001, 1e6);
    FluidPace::SetAlwaysTeam(false);
    EXPECT_EQ(pace.Threads(8), 1);
    pace.Record(1, 0.1, 1e6);
    // Times of a team of 8 say nothing about a team of 4: measured afresh.
    EXPECT_EQ(next_runs(pace, 4, kHalfFastest, 4), (std::vector<int>{4, 4, 2, 1}));
    EXPECT_EQ(next_runs(pace, 1, kHalfFastest, 4), (std::vector<int>{2}));
}

TEST(FluidPace, TheFirstRoundTakesTheBetterOfTheTeamsFirstTwoRunsSoASlowFirstRunDoesNotSendThePassToHalf)
{
    FluidPace pace;
    // The first run after a rest, its threads still waking.
    EXPECT_EQ(next_runs(pace, 1, {1.0, 0.3, 0.4, 0.5}), (std::vector<int>{8}));
    EXPECT_EQ(next_runs(pace, 1 + 1 + 7 + 1, kTeamFastest), (std::vector<int>{8, 4, 8, 8, 8, 8, 8, 8, 8, 4}));
}

// What paces of one engine sharing their trials did, step by step.
struct SharedSteps
{
    // Per step the paces that ran a trial: a choice never run before (but
    // the team at first) or one slower than the fastest seen.
    std::vector<std::vector<int>> trialsOn;
    // Per pace the runs of the later half of the steps, and those on its
    // fastest choice.
    std::vector<int> laterRuns, laterOnFastest;
};

// Paces on a team of 8, each at its times; every other one runs only every
// third step, as a pass some steps leave out.
SharedSteps steps_of_paces(std::vector<Times> const& times, int steps)
{
    std::vector<FluidPace> paces(times.size());
    std::vector<std::vector<int>> seen(times.size());
    std::vector<double> bestSeen(times.size(), 1e9);
    SharedSteps r{std::vector<std::vector<int>>(std::size_t(steps)), std::vector<int>(times.size()),
                  std::vector<int>(times.size())};
    FluidPaceTrials trials;
    for (int s = 0; s < steps; ++s) {
        trials.NewStep();
        for (std::size_t i = 0; i < paces.size(); ++i) {
            if (i % 2 == 1 && s % 3 != 0)
                continue;
            Times const& t = times[i];
            int const threads = paces[i].Threads(8, &trials);
            double const seconds = threads == 8 ? t.team : threads == 4 ? t.half : threads == 2 ? t.quarter : t.one;
            bool const known = std::find(seen[i].begin(), seen[i].end(), threads) != seen[i].end();
            if (known ? seconds > bestSeen[i] : !seen[i].empty() || threads != 8)
                r.trialsOn[std::size_t(s)].push_back(int(i));
            if (!known)
                seen[i].push_back(threads);
            bestSeen[i] = std::min(bestSeen[i], seconds);
            if (2 * s >= steps) {
                ++r.laterRuns[i];
                r.laterOnFastest[i] += seconds == std::min({t.team, t.half, t.quarter, t.one});
            }
            paces[i].Record(threads, seconds, 1e6);
        }
    }
    return r;
}

TEST(FluidPace, PacesSharingTheirTrialsRunAtMostOneAStepAndEachStillFindsItsFastestAndChecksTheOthers)
{
    std::vector<Times> const times{kTeamFastest, kHalfFastest, kQuarterFastest, kOneFastest,
                                   kTeamFastest, kHalfFastest, kTeamFastest, kTeamFastest};
    constexpr int kSteps = 600;
    SharedSteps const r = steps_of_paces(times, kSteps);
    std::vector<int> trialsOf(times.size());
    for (int s = 0; s < kSteps; ++s) {
        EXPECT_LE(r.trialsOn[std::size_t(s)].size(), 1u) << "step " << s;
        for (int i : r.trialsOn[std::size_t(s)])
            ++trialsOf[std::size_t(i)];
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pace " << i);
        // Its first round and at least the checks after 8, 16 and 32 runs:
        // the passes early in a step do not keep the last from theirs.
        EXPECT_GE(trialsOf[i], 4);
        EXPECT_GE(r.laterOnFastest[i], r.laterRuns[i] * 9 / 10);
    }
}

#ifdef _OPENMP
TEST(FluidPacedPass, RunsOnThePacesChoiceAndPutsTheTeamBack)
{
    int const saved = omp_get_max_threads();
    omp_set_num_threads(8);
    FluidPace pace;
    next_runs(pace, 4, kHalfFastest);
    {
        FluidPacedPass const pass(pace, 1e6);
        EXPECT_EQ(omp_get_max_threads(), 4);
        EXPECT_EQ(FluidPacedPass::LastThreads(), 4);
    }
    EXPECT_EQ(omp_get_max_threads(), 8);
    omp_set_num_threads(saved);
}
#endif

} // namespace
