#pragma once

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

// The particle chain behind the Tindra brush: for now its nine parameters
// and the variables they drive. The simulation reads only the variables,
// which take the parameters' values when it applies them.
class Strings
{
public:
    Strings();
    Strings(Strings const&) = delete;
    Strings& operator=(Strings const&) = delete;

    int mPartNum = 100;
    float mMass1 = 50.0f;
    float mMass2 = 1.0f;
    float mRandd = 0.0f;
    float mSlow1 = 0.9f;
    float mDistZ = 90.0f;
    float mVelInf = 0.2f;
    float mNormLen = 1.0f;
    StringsMouseFollowMode::Enum mMouseFollowMode = StringsMouseFollowMode::FREE;
    // After the variables it drives, so that it goes first.
    Parameters<StringsParameterIds::Enum> mStringsParameters;
};
