#include "common/painter/layers/palette_settings.h"

#include <ostream>

namespace {

char const* target_word(int target)
{
    switch (target) {
    case PaletteGradientTargetColor::BLACK:
        return "BLACK";
    case PaletteGradientTargetColor::WHITE:
        return "WHITE";
    default:
        return "NONE";
    }
}

} // namespace

PaletteSettings& PaletteSettings::operator=(PaletteSettings const& other)
{
    if (&other == this)
        return *this;
    mIsSet = other.mIsSet;
    mGradient = other.mGradient;
    mUseGradient = other.mUseGradient;
    mTargetColor = other.mTargetColor;
    return *this;
}

void PaletteSettings::Set(Gradient const& gradient, QColor const& basic, bool useGradient, int targetColor)
{
    // The copy's listener lists start idle (a copy of a list is unblocked).
    mGradient = gradient;
    mUseGradient = useGradient;
    if (!useGradient)
        mGradient.SetShadesOfColor(basic);
    mIsSet = true;
    mTargetColor = targetColor;
}

void PaletteSettings::Assign(Gradient const& gradient, QColor const& basic, bool useGradient, int targetColor)
{
    mUseGradient = useGradient;
    if (useGradient)
        mGradient = gradient;
    else
        mGradient.SetShadesOfColor(basic);
    mTargetColor = targetColor;
}

std::ostream& operator<<(std::ostream& os, PaletteSettings const& settings)
{
    os << "  use gradient: " << (settings.mUseGradient ? 1 : 0) << std::endl;
    os << "  gradient: ";
    Gradient const& g = settings.mGradient;
    for (int i = 0; i < Gradient::STOP_COUNT; ++i) {
        std::size_t const k = std::size_t(i);
        bool const active = k < g.mColorsActive.size() && g.mColorsActive[k];
        QColor const c = k < g.mColors.size() ? g.mColors[k] : QColor();
        os << i << ":" << (active ? "ON" : "OFF") << ":(" << c.red() << ", " << c.green() << ", " << c.blue() << ", "
           << c.alpha() << ") ";
    }
    os << std::endl;
    os << "  target color: " << target_word(settings.mTargetColor);
    return os;
}
