#include "common/painter/tools/strings.h"

#include <cmath>
#include <ostream>

#include "parameters/parameter_id_name.h"

namespace {

using Ids = StringsParameterIds::Enum;

constexpr int N = StringVec::CAPACITY;

Mouse const& resting_mouse()
{
    static Mouse const mouse;
    return mouse;
}

} // namespace

void StringsRandom::Seed(unsigned int seed)
{
    // The C library's seeding: a seed of 0 counts as 1, the table is filled
    // by the minimal standard generator, and the first 310 outputs are
    // dropped.
    std::int32_t word = std::int32_t(seed == 0 ? 1 : seed);
    mState[0] = word;
    for (int i = 1; i < 31; ++i) {
        std::int64_t const hi = word / 127773;
        std::int64_t const lo = word % 127773;
        std::int64_t next = 16807 * lo - 2836 * hi;
        if (next < 0)
            next += 2147483647;
        word = std::int32_t(next);
        mState[i] = word;
    }
    mFront = 3;
    mRear = 0;
    for (int i = 0; i < 310; ++i)
        Next();
}

int StringsRandom::Next()
{
    std::uint32_t const value = std::uint32_t(mState[mFront]) + std::uint32_t(mState[mRear]);
    mState[mFront] = std::int32_t(value);
    mFront = mFront == 30 ? 0 : mFront + 1;
    mRear = mRear == 30 ? 0 : mRear + 1;
    return int(value >> 1);
}

Strings::Strings(Mouse const* mouse)
    : mpMouse(mouse)
{
    Parameters<Ids>& p = mStringsParameters;
    p.AddParameter(Ids::MOUSE_FOLLOW_MODE,
                   new ParameterEnumTarget<StringsMouseFollowMode::Enum>(&mMouseFollowMode, Ids::MOUSE_FOLLOW_MODE,
                                                                         parameter_id_name(Ids::MOUSE_FOLLOW_MODE),
                                                                         StringsMouseFollowMode::FREE));
    p.AddParameter(Ids::PART_NUM, new ParameterInt(&mPartNum, Ids::PART_NUM, parameter_id_name(Ids::PART_NUM), 1, 300, 100));
    p.AddParameter(Ids::MASS_1, new ParameterFloat(&mMass1, Ids::MASS_1, parameter_id_name(Ids::MASS_1), 0.0f, 250.0f, 50.0f));
    p.AddParameter(Ids::MASS_2, new ParameterFloat(&mMass2, Ids::MASS_2, parameter_id_name(Ids::MASS_2), 0.001f, 4.0f, 1.0f));
    p.AddParameter(Ids::RANDD, new ParameterFloat(&mRandd, Ids::RANDD, parameter_id_name(Ids::RANDD), 0.0f, 100.0f, 0.0f));
    p.AddParameter(Ids::SLOW_1, new ParameterFloat(&mSlow1, Ids::SLOW_1, parameter_id_name(Ids::SLOW_1), 0.1f, 0.97f, 0.9f));
    p.AddParameter(Ids::NORM_LEN,
                   new ParameterFloat(&mNormLen, Ids::NORM_LEN, parameter_id_name(Ids::NORM_LEN), 0.0f, 2.5f, 1.0f));
    // These two run backwards: the larger bound comes first, and stays first.
    p.AddParameter(Ids::VEL_INF, new ParameterFloat(&mVelInf, Ids::VEL_INF, parameter_id_name(Ids::VEL_INF), 1.0f, 0.002f, 0.2f));
    p.AddParameter(Ids::DIST_Z, new ParameterFloat(&mDistZ, Ids::DIST_Z, parameter_id_name(Ids::DIST_Z), 300.0f, 0.0f, 90.0f));

    // The counts follow PART_NUM on whichever thread changes it; mPartNum
    // itself waits for Reset.
    mpPartNum = p.ShareParameter(Ids::PART_NUM);
    if (auto const partNum = dynamic_cast<ParameterInt*>(mpPartNum.get())) {
        mPartNumListener = partNum->mOnChangeCallbacksTyped.Add(
            "", CALLBACKS_ANY_THREAD,
            [this](ParameterInt* parameter) {
                for (StringVec& state : mStates)
                    state.SetCount(parameter->mValue);
            },
            true, partNum);
    }
}

Strings::~Strings()
{
    // The parameter may outlive the chain in another holder's share.
    if (auto const partNum = dynamic_cast<ParameterInt*>(mpPartNum.get()))
        partNum->mOnChangeCallbacksTyped.Remove(mPartNumListener);
}

void Strings::ResetToMouse()
{
    Mouse const& mouse = mpMouse ? *mpMouse : resting_mouse();
    float const px = float(int(mouse.mPos.x));
    float const py = float(int(mouse.mPos.y));
    for (StringVec& state : mStates) {
        std::fill(state.x, state.x + N, px);
        std::fill(state.y, state.y + N, py);
    }
    std::fill(mStates[3].vx, mStates[3].vx + N, 0.0f);
    std::fill(mStates[3].vy, mStates[3].vy + N, 0.0f);
    SeedParticles();
}

void Strings::SeedParticles()
{
    mRandom.Seed(unsigned(mSeed));
    float const amplitude = 4.656613e-10f * mRandd;
    float* const mass = mStates[3].mass;
    for (int i = 0; i < N; ++i) {
        float const r = float(mRandom.Next());
        mass[i] = amplitude * r + mMass1 + float(i + 1) * mMass2;
    }
}

void Strings::Reset()
{
    Parameters<Ids>& p = mStringsParameters;
    bool const reseed = p.GetInt(Ids::PART_NUM)->Changed() || p.GetFloat(Ids::MASS_1)->Changed()
                        || p.GetFloat(Ids::MASS_2)->Changed() || p.GetFloat(Ids::RANDD)->Changed();
    p.UpdateTargetVars();
    if (reseed)
        SeedParticles();
}

void Strings::Restart(int x, int y, int, int)
{
    Reset();
    mMouseStates[3] = mpMouse ? *mpMouse : resting_mouse();
    Step(x, y);
}

void Strings::Step(int pointerX, int pointerY)
{
    StringVec const& P = mStates[2];
    StringVec& S = mStates[3];
    float const px = float(pointerX), py = float(pointerY);
    float const normLen = mNormLen;

    // Rest length for an index distance n.
    auto rest = [normLen](int n) { return normLen * float(int(std::fabs(float(n) * normLen))); };
    float restOf[6];
    for (int k = 0; k <= 5; ++k)
        restOf[k] = rest(k);

    auto term = [&](int i, int h, float R, float& sx, float& sy) {
        float const dx = P.x[h] - P.x[i];
        float const dy = P.y[h] - P.y[i];
        float const s = dx * dx + dy * dy;
        float const L = std::sqrt(s);
        float const f = s != 0.0f ? (L - R) / L : (L - R) * 1000000.0f;
        sx += dx * f;
        sy += dy * f;
    };

    // 1. Springs. Near the ends a missing neighbour is the end particle, at
    // the index distance to it; in the middle every neighbour exists.
    for (int i = 0; i < N; ++i) {
        float sx = 0.0f, sy = 0.0f;
        if (i >= 5 && i <= N - 6) {
            for (int k = -5; k <= 5; ++k) {
                if (k != 0)
                    term(i, i + k, restOf[k < 0 ? -k : k], sx, sy);
            }
        } else {
            for (int k = -5; k <= 5; ++k) {
                if (k == 0)
                    continue;
                int const h = i + k;
                if (h < 0)
                    term(i, 0, rest(i), sx, sy);
                else if (h > N - 1)
                    term(i, N - 1, rest(N - 1 - i), sx, sy);
                else
                    term(i, h, restOf[k < 0 ? -k : k], sx, sy);
            }
        }
        S.vx[i] += mSlow2 * sx;
        S.vy[i] += mSlow2 * sy;
    }

    // 2. to 4. The pull toward the pointer, damping and the step of two.
    float const distZ = mDistZ, velInf = mVelInf, slow1 = mSlow1;
    for (int i = 0; i < N; ++i) {
        float const dx = px - S.x[i];
        float const dy = py - S.y[i];
        float D = std::sqrt(dx * dx + dy * dy) + distZ;
        if (D == 0.0f)
            D = 0.000001f;
        float const vx = (S.vx[i] + dx * S.mass[i] / D * velInf) * slow1;
        float const vy = (S.vy[i] + dy * S.mass[i] / D * velInf) * slow1;
        S.vx[i] = vx;
        S.vy[i] = vy;
        S.x[i] = P.x[i] + 2.0f * vx;
        S.y[i] = P.y[i] + 2.0f * vy;
    }

    // 5. The mode's hold on the pointer.
    if (mMouseFollowMode == StringsMouseFollowMode::CENTROID) {
        float mx = 0.0f, my = 0.0f;
        for (int i = 0; i < N; ++i) {
            mx += S.x[i];
            my += S.y[i];
        }
        float const dx = px - mx * 0.003322259f;
        float const dy = py - my * 0.003322259f;
        for (int i = 0; i < N; ++i) {
            S.x[i] += dx;
            S.y[i] += dy;
        }
    } else if (mMouseFollowMode == StringsMouseFollowMode::HEAD) {
        for (int i = N - 2; i >= 0; --i) {
            S.vx[i] += 0.025f * S.vx[i + 1];
            S.vy[i] += 0.025f * S.vy[i + 1];
        }
        S.x[0] = px;
        S.y[0] = py;
    }
}

void Strings::ShiftStates()
{
    for (int i = 0; i < 3; ++i) {
        mStates[i] = mStates[i + 1];
        mMouseStates[i] = mMouseStates[i + 1];
    }
}

void Strings::Print(std::ostream& os) const
{
    os << "mPartNum=" << mPartNum << ", mMass1=" << mMass1 << ", mMass2=" << mMass2 << ", mRandd=" << mRandd
       << ", mSlow1=" << mSlow1 << ", mDistZ=" << mDistZ << ", mVelInf=" << mVelInf << ", mSlow2=" << mSlow2
       << ", mNormLen=" << mNormLen << ", mSeed=" << mSeed << ", mStringsScaleRatio=" << mStringsScaleRatio
       << std::endl;
    int const n = mPartNum < 0 ? 0 : (mPartNum > N ? N : mPartNum);
    for (int i = 0; i < n; ++i) {
        os << "[" << i << "]";
        for (StringVec const& s : mStates)
            os << "\t|" << "\t" << s.x[i] << "\t" << s.y[i] << "\t" << s.vx[i] << "\t" << s.vy[i] << "\t" << s.mass[i];
        os << std::endl;
    }
}

void Strings::PrintPositions(std::ostream& os) const
{
    for (int i = 0; i < 10; ++i) {
        os << "[" << i << "]";
        for (int k : {2, 3, 0, 1})
            os << " (" << mStates[k].x[i] << ", " << mStates[k].y[i] << ")";
        os << std::endl;
    }
}
