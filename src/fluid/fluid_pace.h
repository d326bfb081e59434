#pragma once

#include <atomic>
#include <chrono>

// The trials of one engine's paces: at most one a step, since each costs
// its pass the time a losing choice takes, and several in one step add up
// to a step that stands out. A pace turned away is next once the step
// changes, for a few steps at most, so that the passes late in a step are
// not always behind those early in it.
class FluidPaceTrials
{
public:
    void NewStep();
    // Whether who may run its trial now; if not, it waits.
    bool Take(void const* who);

private:
    static constexpr int kHeldFor = 4;
    bool mTaken = false;
    int mStep = 0;
    void const* mNext = nullptr;
    int mNextSince = 0;
};

// How fast one pass of the fluid step ran lately on the whole OpenMP team,
// on half of it, on a quarter and on one thread, so that it runs on
// whichever is fastest. On a machine whose cores are busy with other
// programs, a member of the team that loses its core holds up the rest
// (every row after it, in a wavefront), and the waits can cost more than
// the work; a smaller team often still finds free cores. The other choices are timed again now and
// then, less often while the same one keeps winning, since the load of the
// machine changes. The passes give the same bits on any number of threads,
// so the choice changes only the time.
class FluidPace
{
public:
    // How many threads the next run uses, out of a team of team; a run on
    // a choice other than the fastest only when trials lets it.
    int Threads(int team, FluidPaceTrials* trials = nullptr);
    // The run just done: threads used, seconds, cells.
    void Record(int threads, double seconds, double cells);

    // The runs taken into the times so far.
    int Recorded() const { return mRecorded; }

    // Half of a team, or 0 where the team is too small to halve; a quarter,
    // or 0 where that would be less than two threads.
    static int Half(int team) { return team >= 4 ? team / 2 : 0; }
    static int Quarter(int team) { return team >= 8 ? team / 4 : 0; }

    // Every pass of every engine on the whole team, as before the pace
    // existed; for the benchmarks that compare the two. Those runs leave
    // the paces' times alone.
    static void SetAlwaysTeam(bool always);

private:
    enum Rung
    {
        kTeam,
        kHalf,
        kQuarter,
        kOne,
        kRungs
    };
    bool Present(int rung) const { return ThreadsOn(rung) > 0; }
    int ThreadsOn(int rung) const
    {
        return rung == kTeam ? mTeam : rung == kHalf ? Half(mTeam) : rung == kQuarter ? Quarter(mTeam) : 1;
    }
    int RungOf(int threads) const
    {
        return threads <= 1 ? kOne : threads >= mTeam ? kTeam : threads >= Half(mTeam) ? kHalf : kQuarter;
    }
    // The next rung the first round measures, or kRungs once it is over.
    int Unmeasured() const;
    int Fastest() const;

    static std::atomic<bool> sAlwaysTeam;
    int mTeam = 0;
    // Seconds per cell: the better of the rung's last two runs, so that one
    // slow run of the winner does not send the pass elsewhere for a whole
    // interval; a check's time alone, the run before it being long past.
    // 0: not measured yet.
    double mRate[kRungs] = {};
    double mLast[kRungs] = {};
    // The team's first runs: the first after a rest is often slow, so the
    // first round takes the better of two, as the checks do.
    int mTeamRuns = 0;
    int mRecorded = 0;
    bool mFirstRoundDone = false;
    int mSinceCheck = 0;
    int mInterval = 8;
    // The rungs still to check in this round (bits), the winner when it
    // began, and the rung the current run checks (-1: none).
    unsigned mToCheck = 0;
    int mRoundWinner = kTeam;
    int mChecking = -1;
};

// One paced pass: sets the painter thread's team to the pace's choice for
// its lifetime, then reports the time and puts the team size back.
class FluidPacedPass
{
public:
    FluidPacedPass(FluidPace& pace, double cells, FluidPaceTrials* trials = nullptr);
    ~FluidPacedPass();
    FluidPacedPass(FluidPacedPass const&) = delete;
    FluidPacedPass& operator=(FluidPacedPass const&) = delete;

    // The threads of the last paced pass begun on this thread, for the
    // benchmarks that show what the pace chose.
    static int LastThreads();

private:
    FluidPace& mPace;
    double mCells;
    int mTeam = 1;
    int mThreads = 1;
    std::chrono::steady_clock::time_point mStart;
};
