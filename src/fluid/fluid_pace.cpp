#include "fluid/fluid_pace.h"

#include <algorithm>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// Runs between two rounds of checks of the choices that lost: from the
// first to the last while the same choice keeps winning.
constexpr int kFirstInterval = 8;
constexpr int kLastInterval = 256;
// Boxes this small say more about the clock than about the pass.
constexpr double kSmallestTimed = 4096;

thread_local int tLastThreads = 1;

} // namespace

std::atomic<bool> FluidPace::sAlwaysTeam{false};

void FluidPaceTrials::NewStep()
{
    mTaken = false;
    ++mStep;
}

bool FluidPaceTrials::Take(void const* who)
{
    bool const held = mNext != nullptr && mStep - mNextSince <= kHeldFor;
    if (mTaken || (held && mNext != who)) {
        if (!held) {
            mNext = who;
            mNextSince = mStep + 1;
        }
        return false;
    }
    mTaken = true;
    if (mNext == who)
        mNext = nullptr;
    return true;
}

void FluidPace::SetAlwaysTeam(bool always)
{
    sAlwaysTeam.store(always);
}

int FluidPace::Unmeasured() const
{
    if (mFirstRoundDone)
        return kRungs;
    // Down the ladder only while each choice beats the one above it: the
    // first passes of a sheet can be whole-sheet passes, and a run on one
    // thread of one of those costs more than the whole round saves, where a
    // load that makes fewer threads faster shows at the half first.
    int above = -1;
    for (int r = kTeam; r < kRungs; ++r) {
        if (!Present(r))
            continue;
        if (mRate[r] == 0 || (r == kTeam && mTeamRuns < 2))
            return r;
        if (above >= 0 && mRate[r] >= mRate[above])
            return kRungs;
        above = r;
    }
    return kRungs;
}

int FluidPace::Fastest() const
{
    // On a tie the fewer threads, which leaves more cores to the rest; a
    // choice not measured yet is none.
    int best = -1;
    for (int r = kOne; r >= kTeam; --r)
        if (Present(r) && mRate[r] > 0 && (best < 0 || mRate[r] < mRate[best]))
            best = r;
    return best < 0 ? kTeam : best;
}

int FluidPace::Threads(int team, FluidPaceTrials* trials)
{
    mChecking = -1;
    if (team <= 1 || sAlwaysTeam.load(std::memory_order_relaxed))
        return team;
    // Times on another team say nothing about this one.
    if (team != mTeam) {
        *this = FluidPace();
        mTeam = team;
    }
    // The choices measured first, from the team down; while another pace
    // has the step's trial, the fastest of those measured so far.
    int const unmeasured = Unmeasured();
    if (unmeasured != kRungs) {
        if (unmeasured == kTeam || trials == nullptr || trials->Take(this))
            return ThreadsOn(unmeasured);
        return ThreadsOn(Fastest());
    }
    mFirstRoundDone = true;
    int const fastest = Fastest();
    if (mToCheck == 0 && ++mSinceCheck >= mInterval) {
        mSinceCheck = 0;
        mRoundWinner = fastest;
        // Only the next choices up and down the ladder: a check of one
        // thread while the team wins would cost several team runs, and a
        // load that makes one thread the fastest makes half the team
        // faster than the whole first.
        for (int r = fastest - 1; r >= kTeam; --r)
            if (Present(r)) {
                mToCheck |= 1u << r;
                break;
            }
        for (int r = fastest + 1; r < kRungs; ++r)
            if (Present(r)) {
                mToCheck |= 1u << r;
                break;
            }
    }
    if (mToCheck != 0 && (trials == nullptr || trials->Take(this))) {
        int r = kTeam;
        while (!(mToCheck & (1u << r)))
            ++r;
        mToCheck &= ~(1u << r);
        mChecking = r;
        return ThreadsOn(r);
    }
    return ThreadsOn(fastest);
}

void FluidPace::Record(int threads, double seconds, double cells)
{
    int const checked = mChecking;
    mChecking = -1;
    // A run on the team the benchmarks forced says nothing of the choice.
    if (cells < kSmallestTimed || mTeam <= 1 || sAlwaysTeam.load(std::memory_order_relaxed))
        return;
    int const rung = RungOf(threads);
    if (threads != ThreadsOn(rung))
        return; // not a choice of this team
    bool const measured = Unmeasured() == kRungs;
    int const before = measured ? Fastest() : -1;
    double const rate = std::max(seconds / cells, 1e-15);
    ++mRecorded;
    if (rung == kTeam)
        ++mTeamRuns;
    mRate[rung] = checked == rung || mLast[rung] == 0 ? rate : std::min(rate, mLast[rung]);
    mLast[rung] = rate;
    if (!measured || Unmeasured() != kRungs)
        return;
    int const after = Fastest();
    if (checked == rung && mToCheck == 0) {
        mInterval = after == mRoundWinner ? std::min(2 * mInterval, kLastInterval) : kFirstInterval;
    } else if (after != before) {
        // Another winner, by a check or by the winner getting slower: the
        // load has changed, so the others are looked at again soon.
        mInterval = kFirstInterval;
        mSinceCheck = 0;
    }
}

int FluidPacedPass::LastThreads()
{
    return tLastThreads;
}

FluidPacedPass::FluidPacedPass(FluidPace& pace, double cells, FluidPaceTrials* trials) : mPace(pace), mCells(cells)
{
#ifdef _OPENMP
    mTeam = omp_get_max_threads();
#endif
    mThreads = mPace.Threads(mTeam, trials);
    tLastThreads = mThreads;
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
