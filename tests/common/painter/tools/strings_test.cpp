#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <sstream>

#include "common/painter/tools/strings.h"

namespace {

using S = StringsParameterIds::Enum;
constexpr int N = StringVec::CAPACITY;

// A chain held to a pointer resting at (x, y), with one update applied.
struct Chain
{
    explicit Chain(float x = 0.0f, float y = 0.0f)
        : strings(&mouse)
    {
        mouse.Move(x, y);
        strings.ResetToMouse();
    }

    void SetMode(StringsMouseFollowMode::Enum mode)
    {
        auto* const p = dynamic_cast<ParameterEnumTarget<StringsMouseFollowMode::Enum>*>(
            strings.mStringsParameters.GetParameter(S::MOUSE_FOLLOW_MODE));
        ASSERT_NE(p, nullptr);
        p->mValue = mode;
        strings.Reset();
    }

    void Update(int x, int y)
    {
        mouse.Move(float(x), float(y));
        strings.Restart(x, y, x, y);
        strings.ShiftStates();
    }

    Mouse mouse;
    Strings strings;
};

} // namespace

TEST(Strings, DefaultsCountsAndMasses)
{
    Chain chain;
    Strings& s = chain.strings;
    EXPECT_EQ(s.mPartNum, 100);
    EXPECT_EQ(s.mMass1, 50.0f);
    EXPECT_EQ(s.mDistZ, 90.0f);
    EXPECT_EQ(s.mSeed, 123);
    EXPECT_EQ(s.mSlow2, 0.01f);
    for (StringVec const& state : s.mStates)
        EXPECT_EQ(state.mCount, 100);
    // RANDD 0: no random term, mass 50 + (i + 1).
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(s.mStates[3].mass[i], 51.0f + float(i)) << i;
}

TEST(Strings, PartNumReachesTheCountsAtOnceAndTheVariableOnReset)
{
    Chain chain;
    Strings& s = chain.strings;
    s.mStringsParameters.GetInt(S::PART_NUM)->SetOutputValue(7);
    for (StringVec const& state : s.mStates)
        EXPECT_EQ(state.mCount, 7);
    EXPECT_EQ(s.mPartNum, 100);
    s.Reset();
    EXPECT_EQ(s.mPartNum, 7);
}

TEST(Strings, RandomTermFollowsTheSeedAndRanddRoundTripRestoresMasses)
{
    Chain chain;
    Strings& s = chain.strings;
    ParameterFloat* const randd = s.mStringsParameters.GetFloat(S::RANDD);
    randd->SetOutputValue(100.0f);
    s.Reset();
    StringVec const seeded = s.mStates[3];
    bool anyRandom = false;
    for (int i = 0; i < N; ++i) {
        float const base = 51.0f + float(i);
        EXPECT_GE(seeded.mass[i], base);
        EXPECT_LT(seeded.mass[i], base + 100.0f + 0.001f);
        anyRandom = anyRandom || seeded.mass[i] != base;
    }
    EXPECT_TRUE(anyRandom);

    // Away and back: the masses come back bit for bit.
    randd->SetOutputValue(30.0f);
    s.Reset();
    EXPECT_NE(s.mStates[3].mass[0], seeded.mass[0]);
    randd->SetOutputValue(100.0f);
    s.Reset();
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(s.mStates[3].mass[i], seeded.mass[i]) << i;

    // Parameters the masses do not depend on leave them alone, even when
    // the masses were changed by hand.
    s.mStates[3].mass[5] = -1.0f;
    s.mStringsParameters.GetFloat(S::SLOW_1)->SetOutputValue(0.5f);
    s.mStringsParameters.GetFloat(S::NORM_LEN)->SetOutputValue(2.0f);
    s.mStringsParameters.GetFloat(S::VEL_INF)->SetOutputValue(0.5f);
    s.mStringsParameters.GetFloat(S::DIST_Z)->SetOutputValue(10.0f);
    s.Reset();
    EXPECT_EQ(s.mSlow1, 0.5f);
    EXPECT_EQ(s.mDistZ, 10.0f);
    EXPECT_EQ(s.mStates[3].mass[5], -1.0f);
}

TEST(Strings, PrivateGeneratorMatchesTheLibraryRangeAndLeavesTheGlobalOneAlone)
{
    // The same numbers the C library gives for a seed, so that strokes
    // stored with earlier masses replay with the same ones.
    for (unsigned int seed : {0u, 1u, 123u, 2147483647u, 4294967295u}) {
        std::srand(seed);
        StringsRandom own(seed);
        for (int i = 0; i < 1000; ++i) {
            int const r = own.Next();
            ASSERT_EQ(r, std::rand()) << seed << " " << i;
            ASSERT_GE(r, 0);
        }
    }

    std::srand(7);
    int const first = std::rand();
    std::srand(7);
    Chain chain;
    chain.strings.mStringsParameters.GetFloat(S::RANDD)->SetOutputValue(50.0f);
    chain.strings.Reset();
    EXPECT_EQ(std::rand(), first);

    // Two chains with the same seed draw the same masses, whatever runs between.
    Chain other;
    other.strings.mStringsParameters.GetFloat(S::RANDD)->SetOutputValue(50.0f);
    std::rand();
    other.strings.Reset();
    for (int i = 0; i < N; ++i)
        ASSERT_EQ(other.strings.mStates[3].mass[i], chain.strings.mStates[3].mass[i]) << i;
}

TEST(Strings, StepAtTheRestingPixelMovesNothingInEveryMode)
{
    for (auto mode : {StringsMouseFollowMode::FREE, StringsMouseFollowMode::CENTROID, StringsMouseFollowMode::HEAD}) {
        SCOPED_TRACE(mode);
        Chain chain(40.7f, -12.3f);
        chain.SetMode(mode);
        chain.strings.Restart(40, -12, 40, -12);
        StringVec const& s = chain.strings.mStates[3];
        for (int i = 0; i < N; ++i) {
            ASSERT_EQ(s.x[i], 40.0f) << i;
            ASSERT_EQ(s.y[i], -12.0f) << i;
            ASSERT_EQ(s.vx[i], 0.0f) << i;
            ASSERT_EQ(s.vy[i], 0.0f) << i;
        }
    }
}

TEST(Strings, ModesHoldTheChainToThePointer)
{
    // A path that turns, so that the chain is stretched and swings.
    int const path[][2] = {{10, 0}, {30, 5}, {60, 20}, {80, 60}, {70, 100}, {40, 120}, {0, 130}};

    {
        Chain chain;
        chain.SetMode(StringsMouseFollowMode::CENTROID);
        for (auto const& p : path) {
            chain.Update(p[0], p[1]);
            StringVec const& s = chain.strings.mStates[3];
            double mx = 0, my = 0;
            for (int i = 0; i < N; ++i) {
                mx += s.x[i];
                my += s.y[i];
            }
            EXPECT_NEAR(mx / N, p[0], 0.01);
            EXPECT_NEAR(my / N, p[1], 0.01);
        }
    }
    {
        Chain chain;
        chain.SetMode(StringsMouseFollowMode::HEAD);
        bool trails = false;
        for (auto const& p : path) {
            chain.Update(p[0], p[1]);
            StringVec const& s = chain.strings.mStates[3];
            EXPECT_EQ(s.x[0], float(p[0]));
            EXPECT_EQ(s.y[0], float(p[1]));
            trails = trails || s.x[N - 1] != float(p[0]);
        }
        EXPECT_TRUE(trails);
    }
    {
        // Free: pulled toward the pointer, not put on it.
        Chain chain;
        chain.Update(100, 0);
        StringVec const& s = chain.strings.mStates[3];
        for (int i = 0; i < N; ++i) {
            ASSERT_GT(s.x[i], 0.0f) << i;
            ASSERT_LT(s.x[i], 100.0f) << i;
        }
    }
}

TEST(Strings, SpringsNearTheEndsAndRestLengths)
{
    // The chain lies on the x axis, particle i at x = i, at rest; particle 1
    // has no mass, so only the springs move it. Its offsets -1 to -5 all
    // stand for particle 0 at index distance 1 (five pulls of -1 when rest
    // lengths are 0), its offsets 1 to 5 pull by 1 to 5: a sum of 10, times
    // the gain 0.01 and the damping 0.9. At NORM_LEN 1 every spring is at
    // its rest length.
    struct Case
    {
        float normLen;
        float vx;
    } const cases[] = {
        {1.0f, 0.0f},
        {0.0f, 0.01f * 10.0f * 0.9f},
        // Rest lengths 2.5 times (int)(2.5 n): 5, 12.5, 17.5, 25, 30 for
        // distances 1 to 5 against actual distances 1 to 5; the left pushes
        // five times by 4.
        {2.5f, 0.01f * 0.9f * (5 * 4.0f - 4.0f - 10.5f - 14.5f - 21.0f - 25.0f)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.normLen);
        Chain chain;
        Strings& s = chain.strings;
        s.mStringsParameters.GetFloat(S::NORM_LEN)->SetOutputValue(c.normLen);
        s.Reset();
        for (int k = 2; k <= 3; ++k) {
            for (int i = 0; i < N; ++i) {
                s.mStates[k].x[i] = float(i);
                s.mStates[k].y[i] = 0.0f;
                s.mStates[k].vx[i] = s.mStates[k].vy[i] = 0.0f;
            }
        }
        s.mStates[3].mass[1] = 0.0f;
        s.Step(1, 0);
        EXPECT_EQ(s.mStates[3].vy[1], 0.0f);
        EXPECT_NEAR(s.mStates[3].vx[1], c.vx, 1e-6f);
    }
}

TEST(Strings, DistZZeroOnAParticleGivesNoPull)
{
    Chain chain(5.0f, 5.0f);
    Strings& s = chain.strings;
    s.mStringsParameters.GetFloat(S::DIST_Z)->SetOutputValue(0.0f);
    s.Reset();
    s.Step(5, 5);
    EXPECT_EQ(s.mStates[3].x[0], 5.0f);
    EXPECT_EQ(s.mStates[3].vx[0], 0.0f);
}

TEST(Strings, ShiftLeavesTheTwoNewestEqualAndMovesThePointerSnapshots)
{
    Chain chain;
    chain.Update(20, 10);
    chain.Update(25, 12);
    Strings& s = chain.strings;
    EXPECT_TRUE(s.mStates[2] == s.mStates[3]);
    EXPECT_FALSE(s.mStates[1] == s.mStates[2]);
    EXPECT_EQ(s.mMouseStates[2], s.mMouseStates[3]);
    EXPECT_EQ(s.mMouseStates[3].mPos, Coord2d<float>(25.0f, 12.0f));
    EXPECT_EQ(s.mMouseStates[1].mPos, Coord2d<float>(20.0f, 10.0f));
}

TEST(Strings, PrintWritesTheHeaderAndOneLinePerParticleInUse)
{
    Chain chain;
    chain.strings.mStringsParameters.GetInt(S::PART_NUM)->SetOutputValue(3);
    chain.strings.Reset();
    std::ostringstream os;
    chain.strings.Print(os);
    std::string const text = os.str();
    EXPECT_EQ(text.rfind("mPartNum=3, mMass1=50, mMass2=1, mRandd=0, mSlow1=0.9, mDistZ=90, mVelInf=0.2, mSlow2=0.01, "
                         "mNormLen=1, mSeed=123, mStringsScaleRatio=1\n",
                         0),
              0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    // Only the newest state has masses until the states shift.
    EXPECT_NE(text.find("\n[2]\t|\t0\t0\t0\t0\t0\t|\t0\t0\t0\t0\t0\t|\t0\t0\t0\t0\t0\t|\t0\t0\t0\t0\t53\n"),
              std::string::npos);
}
