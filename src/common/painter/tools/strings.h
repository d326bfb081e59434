#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "common/painter/editors/string_vec.h"
#include "common/painter/tools/mouse.h"
#include "parameters/parameters.h"

// How the Tindra chain is held to the pointer. Any other value behaves as FREE.
namespace StringsMouseFollowMode {
enum Enum : int
{
    FREE = 0,     // only pulled toward the pointer
    CENTROID = 1, // shifted after each step so that its centroid lies on the pointer
    HEAD = 2,     // particle 0 put on the pointer after each step
};
}

// The random numbers behind the masses: an additive feedback generator with
// the range 0…2^31 − 1, seeded like the C library's. Each chain has its own,
// so that other threads drawing numbers cannot change a stroke's masses.
class StringsRandom
{
public:
    explicit StringsRandom(unsigned int seed = 1) { Seed(seed); }
    void Seed(unsigned int seed);
    int Next();

private:
    std::int32_t mState[31];
    int mFront = 3;
    int mRear = 0;
};

// The particle chain behind the Tindra brush: 301 particles tied by springs
// to five neighbours on either side, pulled toward the pointer and damped,
// with the last four states kept for drawing (index 0 oldest, 3 newest). The
// simulation reads only the variables the parameters drive, which take the
// parameters' values in Reset at the start of an update.
class Strings
{
public:
    // mouse is the pointer the chain follows (not owned); without one it is
    // a pointer resting at the origin.
    explicit Strings(Mouse const* mouse = nullptr);
    ~Strings();
    Strings(Strings const&) = delete;
    Strings& operator=(Strings const&) = delete;

    // Every particle of the four states on the pointer's whole-pixel
    // position, the newest at rest, then the masses seeded.
    void ResetToMouse();
    // The masses of the newest state from mSeed and the mass parameters.
    void SeedParticles();
    // Applies pending parameter values; re-seeds when a mass depends on one.
    void Reset();
    // One update toward (x, y); the previous position is not used.
    void Restart(int x, int y, int prevX, int prevY);
    // Advances the newest state from the one before it toward (x, y).
    void Step(int x, int y);
    // Each state takes the next one's value; the two newest end equal.
    void ShiftStates();

    // A header line with the variables, then a line per particle in use with
    // the five values of each of the four states.
    void Print(std::ostream& os) const;
    // Particles 0 to 9, the positions of states 2, 3, 0 and 1.
    void PrintPositions(std::ostream& os) const;

    StringVec mStates[4];
    Mouse mMouseStates[4];
    Mouse const* mpMouse = nullptr;

    int mPartNum = 100;
    float mMass1 = 50.0f;
    float mMass2 = 1.0f;
    float mRandd = 0.0f;
    float mSlow1 = 0.9f;
    float mDistZ = 90.0f;
    float mVelInf = 0.2f;
    // The spring-force gain; no parameter sets it.
    float mSlow2 = 0.01f;
    float mNormLen = 1.0f;
    StringsMouseFollowMode::Enum mMouseFollowMode = StringsMouseFollowMode::FREE;
    // After the variables it drives, so that it goes first.
    Parameters<StringsParameterIds::Enum> mStringsParameters;
    int mSeed = 123;
    // Set by the brush from the current editable layer; the simulation does
    // not use it.
    float mStringsScaleRatio = 1.0f;

private:
    StringsRandom mRandom;
    std::shared_ptr<Parameter> mpPartNum;
    std::weak_ptr<Callbacks_Impl<CallbacksMode::THREAD_TARGETED, ParameterInt*>::Callback> mPartNumListener;
};
