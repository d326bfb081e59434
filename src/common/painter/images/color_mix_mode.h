#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <string>
#include <utility>

// The 23 blend modes of layers and brushes. Their names are the persistent
// form (artwork files store them); the display names go to the user.
struct ColorMixMode
{
    enum Enum : int
    {
        NORMAL = 0,
        ADDITIVE = 1,
        SUBTRACTIVE = 2,
        LINEAR_BURN = 3,
        DARKEN = 4,
        LIGHTEN = 5,
        MULTIPLY = 6,
        SCREEN = 7,
        COLOR_DODGE = 8,
        COLOR_BURN = 9,
        OVERLAY = 10,
        HARD_LIGHT = 11,
        SOFT_LIGHT = 12,
        VIVID_LIGHT = 13,
        LINEAR_LIGHT = 14,
        PIN_LIGHT = 15,
        HARD_MIX = 16,
        DIFFERENCE = 17,
        EXCLUSION = 18,
        HUE = 19,
        SATURATION = 20,
        COLOR = 21,
        LUMINOSITY = 22,
    };
    static constexpr int COUNT = 23;

    static constexpr bool IsValid(int mode) { return mode >= 0 && mode < COUNT; }
    // Modes 0 to 18 blend each colour channel on its own; 19 to 22 mix hue,
    // saturation and value of whole colours and keep the destination alpha.
    static constexpr bool IsSeparable(int mode) { return mode >= NORMAL && mode <= EXCLUSION; }

    // The name, "NORMAL" to "LUMINOSITY"; "NORMAL" for any other value.
    static std::string ToString(Enum mode);
    // The first mode whose name equals the text exactly; NORMAL otherwise.
    static Enum FromString(std::string const& name);
    // The translated display name; the translation of "NORMAL" for any other value.
    static QString ToUserInterfaceString(Enum mode);

    // Calls PerMode<mode>::f(args...) for a mode known only at run time,
    // through a table of the 23 instances built once per PerMode. A value
    // outside the 23 modes calls the NORMAL instance: a stray number from a
    // file or a cast never indexes past the table.
    template <template <Enum> class PerMode, class... Args>
    static void EnumToFunctionTemplateArg(Enum mode, Args&&... args);
};

namespace color_mix_mode_detail {

template <template <ColorMixMode::Enum> class PerMode, std::size_t... I>
constexpr auto make_table(std::index_sequence<I...>)
{
    using Fn = decltype(&PerMode<ColorMixMode::NORMAL>::f);
    return std::array<Fn, sizeof...(I)>{{&PerMode<static_cast<ColorMixMode::Enum>(I)>::f...}};
}

} // namespace color_mix_mode_detail

template <template <ColorMixMode::Enum> class PerMode, class... Args>
void ColorMixMode::EnumToFunctionTemplateArg(Enum mode, Args&&... args)
{
    // Plain function addresses: built at compile time, nothing allocated,
    // safe against concurrent first calls.
    static constexpr auto v = color_mix_mode_detail::make_table<PerMode>(std::make_index_sequence<COUNT>());
    int const i = IsValid(mode) ? int(mode) : int(NORMAL);
    v[static_cast<std::size_t>(i)](std::forward<Args>(args)...);
}
