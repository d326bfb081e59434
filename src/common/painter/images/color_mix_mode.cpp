#include "common/painter/images/color_mix_mode.h"

#include <QObject>

namespace {

struct ModeNames
{
    char const* name;
    char const* displayName;
};

// In enum order.
ModeNames const kModes[ColorMixMode::COUNT] = {
    {"NORMAL", QT_TRANSLATE_NOOP("QObject", "Normal")},
    {"ADDITIVE", QT_TRANSLATE_NOOP("QObject", "Linear Dodge")},
    {"SUBTRACTIVE", QT_TRANSLATE_NOOP("QObject", "Subtract")},
    {"LINEAR_BURN", QT_TRANSLATE_NOOP("QObject", "Linear Burn")},
    {"DARKEN", QT_TRANSLATE_NOOP("QObject", "Darken")},
    {"LIGHTEN", QT_TRANSLATE_NOOP("QObject", "Lighten")},
    {"MULTIPLY", QT_TRANSLATE_NOOP("QObject", "Multiply")},
    {"SCREEN", QT_TRANSLATE_NOOP("QObject", "Screen")},
    {"COLOR_DODGE", QT_TRANSLATE_NOOP("QObject", "Color Dodge")},
    {"COLOR_BURN", QT_TRANSLATE_NOOP("QObject", "Color Burn")},
    {"OVERLAY", QT_TRANSLATE_NOOP("QObject", "Overlay")},
    {"HARD_LIGHT", QT_TRANSLATE_NOOP("QObject", "Hard Light")},
    {"SOFT_LIGHT", QT_TRANSLATE_NOOP("QObject", "Soft Light")},
    {"VIVID_LIGHT", QT_TRANSLATE_NOOP("QObject", "Vivid Light")},
    {"LINEAR_LIGHT", QT_TRANSLATE_NOOP("QObject", "Linear Light")},
    {"PIN_LIGHT", QT_TRANSLATE_NOOP("QObject", "Pin Light")},
    {"HARD_MIX", QT_TRANSLATE_NOOP("QObject", "Hard Mix")},
    {"DIFFERENCE", QT_TRANSLATE_NOOP("QObject", "Difference")},
    {"EXCLUSION", QT_TRANSLATE_NOOP("QObject", "Exclusion")},
    {"HUE", QT_TRANSLATE_NOOP("QObject", "Hue")},
    {"SATURATION", QT_TRANSLATE_NOOP("QObject", "Saturation")},
    {"COLOR", QT_TRANSLATE_NOOP("QObject", "Color")},
    {"LUMINOSITY", QT_TRANSLATE_NOOP("QObject", "Luminosity")},
};

} // namespace

std::string ColorMixMode::ToString(Enum mode)
{
    return kModes[IsValid(mode) ? int(mode) : int(NORMAL)].name;
}

ColorMixMode::Enum ColorMixMode::FromString(std::string const& name)
{
    for (int i = 0; i < COUNT; ++i) {
        if (name == kModes[i].name)
            return static_cast<Enum>(i);
    }
    return NORMAL;
}

QString ColorMixMode::ToUserInterfaceString(Enum mode)
{
    if (!IsValid(mode))
        return QObject::tr("NORMAL");
    return QObject::tr(kModes[int(mode)].displayName);
}
