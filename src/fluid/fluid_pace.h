#pragma once

#include <atomic>
#include <chrono>

// How fast one pass of the fluid step ran lately on the whole OpenMP team
// and on one thread, so that it runs on whichever is faster. On a machine
// whose cores are busy with other programs, a member of the team that loses
// its core holds up the rest (every row after it, in a wavefront), and the
// waits can cost more than the work. Each side is timed again now and then,
// less often while the same side keeps winning, since the load of the
// machine changes. The passes give the same bits on any number of threads,
// so the choice changes only the time.
class FluidPace
{
public:
    // How many threads the next run uses, out of a team of team.
    int Threads(int team);
    // The run just done: threads used, seconds, cells.
    void Record(int threads, double seconds, double cells);

    // Every pass of every engine on the whole team, as before the pace
    // existed; for the benchmarks that compare the two.
    static void SetAlwaysTeam(bool always);

private:
    static std::atomic<bool> sAlwaysTeam;
    // Seconds per cell; 0: not measured yet.
    double mTeamRate = 0;
    double mOneRate = 0;
    int mSinceCheck = 0;
    int mInterval = 8;
    bool mChecking = false;
};

// One paced pass: sets the painter thread's team to the pace's choice for
// its lifetime, then reports the time and puts the team size back.
class FluidPacedPass
{
public:
    FluidPacedPass(FluidPace& pace, double cells);
    ~FluidPacedPass();
    FluidPacedPass(FluidPacedPass const&) = delete;
    FluidPacedPass& operator=(FluidPacedPass const&) = delete;

private:
    FluidPace& mPace;
    double mCells;
    int mTeam = 1;
    int mThreads = 1;
    std::chrono::steady_clock::time_point mStart;
};
