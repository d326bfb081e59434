#include "common/painter/layers/corona_fields.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "animation/animation_manager.h"

namespace {

using CoronaFieldId = CoronaFieldsParameterIds::Enum;
namespace CoronaIds = CoronaFieldsParameterIds;
namespace CoronaBrushIds = CoronaBrushParameterIds;

// The parameter's name from the id table, "CoronaFieldsParameterIds::COUNT".
template <class E>
std::string corona_parameter_name(E id)
{
    for (ParameterIdInfo const& info : parameter_id_table(id))
        if (info.mValue == int(id))
            return info.mName;
    return to_string(id);
}

std::string field_parameter_name(CoronaFieldId id)
{
    return corona_parameter_name(id);
}

std::string brush_parameter_name(CoronaBrushParameterIds::Enum id)
{
    return corona_parameter_name(id);
}

// A slider shows the signed square root of the stored value.
std::unique_ptr<RangeMap> signed_square_map(float inFrom, float inTo, float outFrom, float outTo)
{
    return std::make_unique<RangeMapNonLinear>(
        inFrom, inTo, outFrom, outTo, [](float x) { return x * std::fabs(x); },
        [](float x) { return x < 0 ? -std::sqrt(-x) : std::sqrt(x); });
}

// rand() scaled by k / 2^31, in single precision.
float corona_draw(CoronaRandom& random, float k)
{
    return float(random() >> 1) * (k / 2147483648.0f);
}

float corona_nearest(float v)
{
    return std::fabs(v) >= 8388608.0f ? v : std::round(v);
}

template <class P>
P* corona_typed(CoronaField::FieldParameters const& registry, CoronaFieldId id)
{
    return dynamic_cast<P*>(registry.GetParameter(id));
}

} // namespace

CoronaField::CoronaField()
{
    Init();
}

CoronaField::CoronaField(CoronaField const& other)
{
    Init();
    *this = other;
}

CoronaField& CoronaField::operator=(CoronaField const& other)
{
    if (&other == this)
        return *this;
    CopyParametersFrom(other);
    UpdateTargetVars();
    return *this;
}

CoronaField::~CoronaField()
{
    if (!mpParameters)
        return;
    AnimationManager* const animation = AnimationManager::GetInstance();
    mpParameters->ForEachParameter([animation](CoronaFieldId, Parameter* p) { animation->RemoveKeyframes(p); });
}

void CoronaField::Init()
{
    auto registry = std::make_unique<FieldParameters>();
    mPos = Coord2d<float>(0, 0);
    registry->AddParameter(CoronaIds::FIELD_POS, new ParameterCoord2f(&mPos, CoronaIds::FIELD_POS,
                                                                field_parameter_name(CoronaIds::FIELD_POS), {0, 0}));
    registry->AddParameter(CoronaIds::FIELD_MASS,
                           new ParameterFloat(&mMass, CoronaIds::FIELD_MASS, field_parameter_name(CoronaIds::FIELD_MASS),
                                              signed_square_map(-1e6f, 1e6f, -1e12f, 1e12f), 0));
    registry->AddParameter(CoronaIds::FIELD_DIST_Z,
                           new ParameterFloat(&mDistZ, CoronaIds::FIELD_DIST_Z, field_parameter_name(CoronaIds::FIELD_DIST_Z),
                                              signed_square_map(-1e6f, 1e6f, -1e12f, 1e12f), 0));
    registry->AddParameter(CoronaIds::FIELD_DIST_LENGTH,
                           new ParameterFloat(&mDistLength, CoronaIds::FIELD_DIST_LENGTH,
                                              field_parameter_name(CoronaIds::FIELD_DIST_LENGTH),
                                              signed_square_map(0, 1e6f, 0, 1e12f), 0));
    mpParameters = std::move(registry);
}

void CoronaField::CopyParametersFrom(CoronaField const& other)
{
    mpParameters->SetValuesFrom(const_cast<FieldParameters*>(other.mpParameters.get()));
}

bool CoronaField::HasSameValuesAs(CoronaField const& other) const
{
    return mpParameters->HasSameValuesAs(other.mpParameters.get());
}

bool CoronaField::HasSameValueAs(CoronaField const& other, CoronaFieldId id) const
{
    Parameter* const mine = mpParameters->GetParameter(id);
    Parameter* const theirs = other.mpParameters->GetParameter(id);
    return mine && theirs && mine->HasSameValueAs(theirs);
}

void CoronaField::SetValueFrom(CoronaField const& other, CoronaFieldId id)
{
    Parameter* const mine = mpParameters->GetParameter(id);
    Parameter* const theirs = other.mpParameters->GetParameter(id);
    if (mine && theirs)
        mine->SetValueFrom(theirs);
}

void CoronaField::UpdateTargetVars()
{
    mpParameters->UpdateTargetVars();
}

float CoronaField::Randomize(int width, int height, int variant, int index, float s, CoronaRandom& random)
{
    float const dy = corona_nearest((corona_draw(random, 320) - 160) * s);
    float const dx = corona_nearest((corona_draw(random, 640) - 320) * s);
    Coord2d<float> const pos(dx + float(width / 2), dy + float(height / 2));
    float const s2 = s * s;
    float mass, z, l;
    if (variant <= 4) {
        mass = index == 1 ? corona_nearest((100 + corona_draw(random, 49900)) * s2)
                          : corona_nearest((corona_draw(random, 2000) - 1000) * 50 * s2);
        z = corona_nearest(corona_draw(random, 1000) * s2);
        l = corona_nearest(corona_draw(random, 500) * s2);
    } else if (variant <= 7) {
        mass = index == 1 ? corona_nearest((1000 + corona_draw(random, 99000)) * s2)
                          : corona_nearest((corona_draw(random, 2000) - 1000) * 100 * s2);
        z = corona_nearest((1000 + corona_draw(random, 9000)) * s2);
        l = corona_nearest((1000 + corona_draw(random, 9000)) * s2);
    } else {
        mass = index == 1 ? corona_nearest((100 + corona_draw(random, 49900)) * s2)
                          : corona_nearest((corona_draw(random, 2000) - 1000) * 50 * s2);
        z = corona_nearest((corona_draw(random, 8000) - 3000) * s2);
        l = corona_nearest(corona_draw(random, 5000) * s2);
    }
    if (auto const p = corona_typed<ParameterCoord2f>(*mpParameters, CoronaIds::FIELD_POS)) {
        p->mValue = pos;
        p->OnChange();
    }
    if (auto const p = corona_typed<ParameterFloat>(*mpParameters, CoronaIds::FIELD_MASS))
        p->SetOutputValue(mass);
    if (auto const p = corona_typed<ParameterFloat>(*mpParameters, CoronaIds::FIELD_DIST_Z))
        p->SetOutputValue(z);
    if (auto const p = corona_typed<ParameterFloat>(*mpParameters, CoronaIds::FIELD_DIST_LENGTH))
        p->SetOutputValue(l);
    UpdateTargetVars();
    return mMass;
}

std::ostream& operator<<(std::ostream& os, CoronaField const& field)
{
    return os << "[" << "x:" << field.mPos.x << " " << "y:" << field.mPos.y << " " << "m:" << field.mMass << " "
              << "z:" << field.mDistZ << " " << "l:" << field.mDistLength << "]";
}

CoronaFields::CoronaFields()
{
    Init();
}

CoronaFields::CoronaFields(CoronaFields const& other)
    : QObject()
{
    Init();
    *this = other;
}

CoronaFields::~CoronaFields() = default;

void CoronaFields::Init()
{
    auto fields = std::make_unique<CoronaField[]>(FIELD_COUNT);
    auto order = std::make_unique<int[]>(FIELD_COUNT);
    for (int i = 0; i < FIELD_COUNT; ++i)
        order[i] = i;
    auto set = std::make_unique<SetParameters>();
    auto addFloat = [&](CoronaFieldId id, float* target, float inFrom, float inTo, float outFrom, float outTo, float v) {
        set->AddParameter(id, new ParameterFloat(target, id, field_parameter_name(id), inFrom, inTo, outFrom, outTo, v));
    };
    auto addBool = [&](CoronaFieldId id, bool* target) {
        set->AddParameter(id, new ParameterBool(target, id, field_parameter_name(id), false));
    };
    set->AddParameter(CoronaIds::COUNT, new ParameterInt(&mCount, CoronaIds::COUNT, field_parameter_name(CoronaIds::COUNT), 0, 12, 4));
    addFloat(CoronaIds::OPACITY, &mOpacity, 0, 100, 0, 1, 0.4f);
    set->AddParameter(CoronaIds::TARGET_ITERATIONS,
                      new ParameterInt(&mTargetIterations, CoronaIds::TARGET_ITERATIONS,
                                       field_parameter_name(CoronaIds::TARGET_ITERATIONS), 1, 999999, 5000));
    addBool(CoronaIds::TARGET_ITERATIONS_OVERRIDE, &mTargetIterationsOverride);
    addBool(CoronaIds::DO_TINT, &mDoTint);
    addBool(CoronaIds::DO_GLOW, &mDoGlow);
    addBool(CoronaIds::DO_BLUR, &mDoBlur);
    addFloat(CoronaIds::TINT_STRENGTH, &mTintStrength, 0, 100, 0, 1, 0.2f);
    set->AddParameter(CoronaIds::TINT_DIRECTION, new ParameterEnumTarget<ImageEffectsTintDirection::Enum>(
                                               &mTintDirection, CoronaIds::TINT_DIRECTION,
                                               field_parameter_name(CoronaIds::TINT_DIRECTION),
                                               ImageEffectsTintDirection::DOWN));
    set->AddParameter(CoronaIds::TINT_COLOR, new ParameterColor(&mTintColor, CoronaIds::TINT_COLOR,
                                                          field_parameter_name(CoronaIds::TINT_COLOR),
                                                          ColorA8(255, 0, 95, 255)));
    addFloat(CoronaIds::GLOW_STRENGTH, &mGlowStrength, 0, 100, 0, 1, 0.15f);
    addFloat(CoronaIds::GLOW_RADIUS, &mGlowRadius, 0, 100, 1, 50, 6);
    addFloat(CoronaIds::BLUR_RADIUS, &mBlurRadius, 0, 100, 1, 50, 6);

    mpFields = std::move(fields);
    mpFieldOrder = std::move(order);
    mpParameters = std::move(set);
    // Forwarders on whatever thread changed the parameter.
    mpParameters->AddOnChangeCallback(
        CALLBACKS_ANY_THREAD, [this](Parameter* p) { mCallbacks.Process("", -1, p); }, true);
    for (int i = 0; i < FIELD_COUNT; ++i)
        mpFields[i].mpParameters->AddOnChangeCallback(
            CALLBACKS_ANY_THREAD, [this, i](Parameter* p) { mCallbacks.Process("", i, p); }, true);

    auto brush = std::make_unique<BrushParameters>();
    brush->AddParameter(CoronaBrushIds::VARIATIONS_TYPE,
                        new ParameterEnumTarget<CoronaBrushVariationsType::Enum>(
                            &mVariationsType, CoronaBrushIds::VARIATIONS_TYPE,
                            brush_parameter_name(CoronaBrushIds::VARIATIONS_TYPE), CoronaBrushVariationsType::RANDOM));
    brush->AddParameter(CoronaBrushIds::VARIATIONS_NUMBER,
                        new ParameterInt(&mVariationsNumber, CoronaBrushIds::VARIATIONS_NUMBER,
                                         brush_parameter_name(CoronaBrushIds::VARIATIONS_NUMBER), 1, 50, 50));
    brush->AddParameter(CoronaBrushIds::VARIATIONS_SCALE,
                        new ParameterFloat(&mVariationsScale, CoronaBrushIds::VARIATIONS_SCALE,
                                           brush_parameter_name(CoronaBrushIds::VARIATIONS_SCALE), 1, 100, 0.1f, 10, 1));
    brush->AddParameter(CoronaBrushIds::WAVE_TYPE, new ParameterEnumTarget<CoronaBrushWaveType::Enum>(
                                                 &mWaveType, CoronaBrushIds::WAVE_TYPE,
                                                 brush_parameter_name(CoronaBrushIds::WAVE_TYPE), CoronaBrushWaveType::NONE));
    brush->AddParameter(CoronaBrushIds::WAVE_LENGTH,
                        new ParameterFloat(&mWaveLength, CoronaBrushIds::WAVE_LENGTH,
                                           brush_parameter_name(CoronaBrushIds::WAVE_LENGTH), 0, 100, 0, 0.2f, 0.08f));
    brush->AddParameter(CoronaBrushIds::WAVE_AMPLITUDE,
                        new ParameterFloat(&mWaveAmplitude, CoronaBrushIds::WAVE_AMPLITUDE,
                                           brush_parameter_name(CoronaBrushIds::WAVE_AMPLITUDE), 0, 100, 0, 0.2f, 0.04f));
    mpBrushParameters = std::move(brush);
}

CoronaFields& CoronaFields::operator=(CoronaFields const& other)
{
    if (&other == this)
        return *this;
    mSeed = other.mSeed;
    mCount = other.mCount;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    CopyFieldsFrom(other);
    mpParameters->SetValuesFrom(const_cast<SetParameters*>(other.mpParameters.get()));
    mpParameters->UpdateTargetVars();
    mpBrushParameters->SetValuesFrom(const_cast<BrushParameters*>(other.mpBrushParameters.get()));
    mpBrushParameters->UpdateTargetVars();
    return *this;
}

void CoronaFields::CopyFieldsFrom(CoronaFields const& other)
{
    for (int i = 0; i < FIELD_COUNT; ++i) {
        mpFieldOrder[i] = other.mpFieldOrder[i];
        mpFields[i] = other.mpFields[i];
    }
}

bool CoronaFields::HasSameValuesAs(CoronaFields const& other) const
{
    for (int i = 0; i < FIELD_COUNT; ++i)
        if (!mpFields[i].HasSameValuesAs(other.mpFields[i]) || mpFieldOrder[i] != other.mpFieldOrder[i])
            return false;
    return true;
}

bool CoronaFields::operator==(CoronaFields const& other) const
{
    return mSeed == other.mSeed && mCount == other.mCount && HasSameValuesAs(other)
        && mpParameters->HasSameValuesAs(other.mpParameters.get())
        && mpBrushParameters->HasSameValuesAs(other.mpBrushParameters.get());
}

void CoronaFields::UpdateTargetVars()
{
    mpParameters->UpdateTargetVars();
    mpBrushParameters->UpdateTargetVars();
    for (int i = 0; i < FIELD_COUNT; ++i)
        mpFields[i].UpdateTargetVars();
}

void CoronaFields::AddOnChangeCallback(QThread* thread, std::function<void(int, Parameter*)> const& function,
                                       bool callNow)
{
    mCallbacks.Add(thread, function);
    if (!callNow || mCallbacks.IsBlocked())
        return;
    mpParameters->ForEachParameter(
        [&](CoronaFieldId, Parameter* p) { mCallbacks.Execute("", thread, function, -1, p); });
    for (int k = 0; k < FIELD_COUNT; ++k)
        mpFields[mpFieldOrder[k]].mpParameters->ForEachParameter(
            [&](CoronaFieldId, Parameter* p) { mCallbacks.Execute("", thread, function, k, p); });
}

float CoronaFields::GetRandomizeScale(int width, int height)
{
    return std::sqrt(float(width) * float(height) * 0.0000025f);
}

void CoronaFields::Randomize(int width, int height)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    Randomize(width, height, std::uint32_t(now.tv_sec) * 1000u + std::uint32_t(now.tv_usec));
}

void CoronaFields::Randomize(int width, int height, std::uint32_t seed)
{
    mRandom.seed(seed);
    int const variant = int((mRandom() >> 1) % 10);
    float const scale = GetRandomizeScale(width, height);
    float sum = 0;
    for (int i = 0; i < FIELD_COUNT; ++i) {
        // The running mean of the masses never goes negative.
        for (;;) {
            float const mass = mpFields[i].Randomize(width, height, variant, i, scale, mRandom);
            if ((sum + mass) / float(i + 1) >= 0) {
                sum += mass;
                break;
            }
        }
    }
    mWidth = width;
    mHeight = height;
}

void CoronaFields::Resize(int oldWidth, int oldHeight, int newWidth, int newHeight, bool scale)
{
    mWidth = newWidth;
    mHeight = newHeight;
    AnimationManager* const animation = AnimationManager::GetInstance();
    if (scale) {
        float ratio = std::min(float(newWidth) / float(oldWidth), float(newHeight) / float(oldHeight));
        // An old size of 0 gives no ratio to scale by.
        if (ratio == 0.0f || !std::isfinite(ratio))
            ratio = 1.0f;
        float const ratio2 = ratio * ratio;
        for (int i = 0; i < FIELD_COUNT; ++i) {
            CoronaField& f = mpFields[i];
            if (auto const p = corona_typed<ParameterCoord2f>(*f.mpParameters, CoronaIds::FIELD_POS)) {
                p->mValue = Coord2d<float>(p->mValue.x * ratio, p->mValue.y * ratio);
                p->OnChange();
                animation->ScaleKeyframes(p, ratio);
            }
            for (CoronaFieldId const id : {CoronaIds::FIELD_MASS, CoronaIds::FIELD_DIST_Z, CoronaIds::FIELD_DIST_LENGTH}) {
                if (auto const p = corona_typed<ParameterFloat>(*f.mpParameters, id)) {
                    p->SetOutputValue(p->mValue * ratio2);
                    animation->ScaleKeyframes(p, ratio2);
                }
            }
            f.UpdateTargetVars();
        }
        return;
    }
    float const dx = float(newWidth - oldWidth) * 0.5f;
    float const dy = float(newHeight - oldHeight) * 0.5f;
    for (int i = 0; i < FIELD_COUNT; ++i) {
        CoronaField& f = mpFields[i];
        if (auto const p = corona_typed<ParameterCoord2f>(*f.mpParameters, CoronaIds::FIELD_POS)) {
            p->mValue = Coord2d<float>(p->mValue.x + dx, p->mValue.y + dy);
            p->OnChange();
            animation->OffsetKeyframes(p, 0, dx);
            animation->OffsetKeyframes(p, 1, dy);
        }
        f.UpdateTargetVars();
    }
}

void CoronaFields::RemoveFields(std::unordered_set<int> const& positions)
{
    std::vector<int> kept, removed;
    for (int k = 0; k < mCount; ++k)
        (positions.count(k) ? removed : kept).push_back(mpFieldOrder[k]);
    int k = 0;
    for (int const slot : kept)
        mpFieldOrder[k++] = slot;
    for (int const slot : removed)
        mpFieldOrder[k++] = slot;
    auto const count = mpParameters->GetInt(CoronaIds::COUNT);
    count->SetOutputValue(mCount - int(removed.size()));
    mCount = count->mValue;
}

void CoronaFields::RemoveField(int position)
{
    if (mCount == 0 || position < 0 || position >= mCount)
        return;
    MoveFieldToEnd(position);
    --mCount;
    mpParameters->GetInt(CoronaIds::COUNT)->SetOutputValue(mCount);
}

bool CoronaFields::SwapFields(int a, int b)
{
    if (mCount < 2 || a < 0 || b < 0 || a >= mCount || b >= mCount)
        return false;
    std::swap(mpFieldOrder[a], mpFieldOrder[b]);
    return true;
}

void CoronaFields::MoveFieldToEnd(int position)
{
    if (position < 0 || mCount < 2 || position >= mCount - 1)
        return;
    int const slot = mpFieldOrder[position];
    for (int k = position; k < mCount - 1; ++k)
        mpFieldOrder[k] = mpFieldOrder[k + 1];
    mpFieldOrder[mCount - 1] = slot;
}

Coord2d<float> CoronaFields::GetFieldsCentre() const
{
    if (mCount <= 0)
        return Coord2d<float>(float(mWidth) * 0.5f, float(mHeight) * 0.5f);
    float x = 0, y = 0;
    for (int k = 0; k < mCount; ++k) {
        Coord2d<float> const p = mpFields[mpFieldOrder[k]].mpParameters->GetCoord2f(CoronaIds::FIELD_POS)->mValue;
        x += p.x;
        y += p.y;
    }
    return Coord2d<float>(x / float(mCount), y / float(mCount));
}

std::ostream& operator<<(std::ostream& os, CoronaFields const& fields)
{
    for (int k = 0; k < fields.mCount; ++k)
        os << "field#" << k << ": " << fields.mpFields[fields.mpFieldOrder[k]] << "\n";
    return os << std::flush;
}
