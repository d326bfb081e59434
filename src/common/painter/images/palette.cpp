#include "common/painter/images/palette.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThread>

#include <algorithm>

#include "common/core/color_qt.h"

namespace {

std::uint32_t pack(ColorA8 c)
{
    return AtomicColorA8::Pack(c);
}

ColorA8 unpack(std::uint32_t w)
{
    return AtomicColorA8::Unpack(w);
}

// 1 / 3199 and its square, in single precision.
constexpr float kPerEntry = 0.000312597695f;
constexpr float kPerEntrySquared = 9.77173187e-08f;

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
    return std::vector<ColorA8>(1, mColor.Get());
}

float Palette::NonlinearityCurve(float h) const
{
    float const c1 = mExpCoeff1, c2 = mExpCoeff2;
    float const p = (1.0f - c1) * kPerEntry;
    float const q = (c2 - c1 - 3.0f) * kPerEntry;
    float const w = 2.0f * c1 - c2 + 4.0f;
    float const l = h * h * kPerEntrySquared;
    return ((q * l + p) * h + l * w) * 0.5f;
}

std::vector<ColorA8>& Palette::ApplyNonlinearity(std::vector<ColorA8>& colors) const
{
    if (colors.size() != std::size_t(COLOR_COUNT))
        return colors;
    if (mTargetColor != PaletteGradientTargetColor::NONE) {
        for (int i = 0; i < COLOR_COUNT; ++i) {
            QColor c = color_to_qcolor(colors[std::size_t(i)]);
            apply_gradient_target_color(c, mTargetColor, float(i) * kPerEntry);
            colors[std::size_t(i)] = qcolor_to_color(c);
        }
    }
    QLinearGradient gradient(0, 0, COLOR_COUNT, 0);
    for (int h = 0; h < COLOR_COUNT; h += 10)
        gradient.setColorAt(std::clamp(NonlinearityCurve(float(h)), 0.0f, 1.0f), color_to_qcolor(colors[std::size_t(h)]));
    QImage row(COLOR_COUNT, 1, QImage::Format_ARGB32);
    row.fill(Qt::transparent);
    {
        QPainter painter(&row);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(row.rect(), gradient);
    }
    auto const* const pixels = reinterpret_cast<QRgb const*>(row.constScanLine(0));
    for (int i = 0; i < COLOR_COUNT; ++i)
        colors[std::size_t(i)] = unpack(pixels[i]);
    return colors;
}

void Palette::FillFromBasicColor()
{
    ColorA8 const basic = mColor.Get();
    QColor const rgb(basic.r, basic.g, basic.b, 255);
    qreal hue = rgb.hslHueF();
    if (hue > 1.0)
        hue -= 1.0;
    if (hue < 0.0)
        hue += 1.0;
    hue = std::clamp(hue, qreal(0), qreal(1));
    qreal const saturation = std::clamp(rgb.hslSaturationF(), qreal(0), qreal(1));
    mColors.resize(std::size_t(COLOR_COUNT));
    for (int i = 0; i < COLOR_COUNT; ++i) {
        float const lightness = std::clamp(0.1f + 0.9f * float(i) * kPerEntry, 0.1f, 1.0f);
        QColor const c = QColor::fromHslF(hue, saturation, lightness, 1.0);
        mColors[std::size_t(i)] = ColorA8((unsigned char)std::clamp(c.blue(), 0, 255),
                                          (unsigned char)std::clamp(c.green(), 0, 255),
                                          (unsigned char)std::clamp(c.red(), 0, 255), 255);
    }
}

void Palette::DrawNonlinearity(QPainter* painter) const
{
    if (!painter)
        return;
    QPainterPath path(QPointF(20, 120));
    for (int x = 0; x < 100; ++x) {
        float const t = float(x) / 99.0f;
        path.lineTo(20.0 + 100.0 * t, 120.0 - 100.0 * NonlinearityCurve(t * float(COLOR_COUNT - 1)));
    }
    painter->setPen(QPen(Qt::white, 1));
    painter->drawPath(path);
}

void Palette::AddDelayedEvent(std::function<void()> const& function, bool runNow)
{
    mDelayedEvents.Add(function, runNow);
}
