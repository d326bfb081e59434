#include "fluid/fluid_pace.h"

#include <algorithm>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// Runs of the faster side between two runs of the other one: from the first
// to the last while the same side keeps winning.
constexpr int kFirstInterval = 8;
constexpr int kLastInterval = 256;
// Boxes this small say more about the clock than about the pass.
constexpr double kSmallestTimed = 4096;

} // namespace

std::atomic<bool> FluidPace::sAlwaysTeam{false};

void FluidPace::SetAlwaysTeam(bool always)
{
    sAlwaysTeam.store(always);
}

int FluidPace::Threads(int team)
{
    mChecking = false;
    if (team <= 1 || sAlwaysTeam.load(std::memory_order_relaxed))
        return team;
    // Both sides measured first, the team before one thread.
    if (mTeamRate == 0)
        return team;
    if (mOneRate == 0)
        return 1;
    bool const teamFaster = mTeamRate < mOneRate;
    if (++mSinceCheck >= mInterval) {
        mSinceCheck = 0;
        mChecking = true;
        return teamFaster ? 1 : team;
    }
    return teamFaster ? team : 1;
}

void FluidPace::Record(int threads, double seconds, double cells)
{
    if (cells < kSmallestTimed)
        return;
    bool const teamFaster = mTeamRate < mOneRate;
    (threads > 1 ? mTeamRate : mOneRate) = std::max(seconds / cells, 1e-15);
    if (mChecking && mTeamRate > 0 && mOneRate > 0)
        mInterval = (mTeamRate < mOneRate) == teamFaster ? std::min(2 * mInterval, kLastInterval) : kFirstInterval;
    mChecking = false;
}

FluidPacedPass::FluidPacedPass(FluidPace& pace, double cells) : mPace(pace), mCells(cells)
{
#ifdef _OPENMP
    mTeam = omp_get_max_threads();
#endif
    mThreads = mPace.Threads(mTeam);
#ifdef _OPENMP
    if (mThreads != mTeam)
        omp_set_num_threads(mThreads);
#endif
    mStart = std::chrono::steady_clock::now();
}

FluidPacedPass::~FluidPacedPass()
{
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
#ifdef _OPENMP
    if (mThreads != mTeam)
        omp_set_num_threads(mTeam);
#endif
    if (mTeam > 1)
        mPace.Record(mThreads, seconds, mCells);
}
