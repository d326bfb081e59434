#include "common/painter/images/palette.h"

#include <QMutexLocker>
#include <QPointer>
#include <QThread>

namespace {

std::uint32_t pack(ColorA8 c)
{
    return std::uint32_t(c.b) | std::uint32_t(c.g) << 8 | std::uint32_t(c.r) << 16 | std::uint32_t(c.a) << 24;
}

ColorA8 unpack(std::uint32_t w)
{
    return ColorA8((unsigned char)(w & 255), (unsigned char)(w >> 8 & 255), (unsigned char)(w >> 16 & 255),
                   (unsigned char)(w >> 24));
}

} // namespace

void BasicColorRequest::Set(ColorA8 colour)
{
    mColour.store(pack(colour), std::memory_order_release);
    mPending.store(true, std::memory_order_release);
}

ColorA8 BasicColorRequest::Get() const
{
    return unpack(mColour.load(std::memory_order_acquire));
}

bool BasicColorRequest::Take()
{
    return mPending.exchange(false, std::memory_order_acq_rel);
}

Palette::Palette()
    : mDelayedEvents("")
{
    namespace Ids = PaletteParameterIds;
    mParameters.AddParameter(Ids::USE_GRADIENT, new ParameterBool(&mUseGradient, Ids::USE_GRADIENT,
                                                                  "PaletteParameterIds::USE_GRADIENT", false));
    mParameters.AddParameter(Ids::USE_GRADIENT_TIMING,
                             new ParameterBool(&mUseGradientTiming, Ids::USE_GRADIENT_TIMING,
                                               "PaletteParameterIds::USE_GRADIENT_TIMING", true));
    mParameters.AddParameter(Ids::GRADIENT_SPEED, new ParameterFloat(&mGradientSpeed, Ids::GRADIENT_SPEED,
                                                                     "PaletteParameterIds::GRADIENT_SPEED", 2, 50, 17));
    mParameters.AddParameter(Ids::GRADIENT_EXP_COEFF1,
                             new ParameterFloat(&mExpCoeff1, Ids::GRADIENT_EXP_COEFF1,
                                                "PaletteParameterIds::GRADIENT_EXP_COEFF1", -8, 8, 0.75f));
    mParameters.AddParameter(Ids::GRADIENT_EXP_COEFF2,
                             new ParameterFloat(&mExpCoeff2, Ids::GRADIENT_EXP_COEFF2,
                                                "PaletteParameterIds::GRADIENT_EXP_COEFF2", -7, 9, 4.1f));
    // Declared high to low; the linear map takes a reversed range.
    mParameters.AddParameter(Ids::GRADIENT_NORM_MAX,
                             new ParameterFloat(&mNormMax, Ids::GRADIENT_NORM_MAX,
                                                "PaletteParameterIds::GRADIENT_NORM_MAX", 1, 0, 0.34f));
    mParameters.AddParameter(Ids::GRADIENT_TARGET_COLOR,
                             new ParameterEnumTarget<PaletteGradientTargetColor::Enum>(
                                 &mTargetColor, Ids::GRADIENT_TARGET_COLOR,
                                 "PaletteParameterIds::GRADIENT_TARGET_COLOR", PaletteGradientTargetColor::NONE));
    // A change posted from another thread may arrive after the palette went.
    QPointer<Palette> self(this);
    mParameters.AddOnChangeCallback(
        thread(),
        [self](Parameter* parameter) {
            if (self)
                emit self->ParameterChanged(parameter);
        },
        true);
}

Palette::~Palette() = default;

void Palette::SetBasicColor(ColorA8 colour)
{
    mpBasicColorRequest->Set(colour);
    if (QThread::currentThread() == thread())
        mColor = colour;
}

void Palette::Update()
{
    // A request that raced this one is still pending and lands next time.
    if (mpBasicColorRequest->Take())
        mColor = mpBasicColorRequest->Get();
    mParameters.UpdateTargetVars();
    mDelayedEvents.Process();
}

std::vector<ColorA8> Palette::GetGradientOrBasicColorAsVector() const
{
    if (mUseGradient)
        return mColors;
    return std::vector<ColorA8>(1, mColor);
}

void Palette::AddDelayedEvent(std::function<void()> const& function, bool runNow)
{
    mDelayedEvents.Add(function, runNow);
}
