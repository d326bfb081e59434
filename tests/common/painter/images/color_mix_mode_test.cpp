#include "common/painter/images/color_mix_mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using CM = ColorMixMode;

TEST(ColorMixMode, NamesAndDisplayNamesInEnumOrder)
{
    char const* const names[] = {"NORMAL", "ADDITIVE", "SUBTRACTIVE", "LINEAR_BURN", "DARKEN", "LIGHTEN",
                                 "MULTIPLY", "SCREEN", "COLOR_DODGE", "COLOR_BURN", "OVERLAY", "HARD_LIGHT",
                                 "SOFT_LIGHT", "VIVID_LIGHT", "LINEAR_LIGHT", "PIN_LIGHT", "HARD_MIX", "DIFFERENCE",
                                 "EXCLUSION", "HUE", "SATURATION", "COLOR", "LUMINOSITY"};
    char const* const display[] = {"Normal", "Linear Dodge", "Subtract", "Linear Burn", "Darken", "Lighten",
                                   "Multiply", "Screen", "Color Dodge", "Color Burn", "Overlay", "Hard Light",
                                   "Soft Light", "Vivid Light", "Linear Light", "Pin Light", "Hard Mix", "Difference",
                                   "Exclusion", "Hue", "Saturation", "Color", "Luminosity"};
    static_assert(sizeof(names) / sizeof(names[0]) == CM::COUNT, "23 modes");
    for (int i = 0; i < CM::COUNT; ++i) {
        EXPECT_EQ(CM::ToString(CM::Enum(i)), names[i]);
        EXPECT_EQ(CM::FromString(names[i]), i);
        EXPECT_EQ(CM::ToUserInterfaceString(CM::Enum(i)), QString(display[i]));
        EXPECT_EQ(CM::IsSeparable(i), i <= 18);
    }
}

TEST(ColorMixMode, UnknownNamesAndValuesMeanNormal)
{
    for (char const* text : {"normal", "Multiply", "", "MULTIPLY ", "SCREENS"})
        EXPECT_EQ(CM::FromString(text), CM::NORMAL) << '"' << text << '"';
    EXPECT_EQ(CM::FromString("MULTIPLY"), CM::MULTIPLY);
    for (int value : {23, -1, 1000}) {
        EXPECT_EQ(CM::ToString(CM::Enum(value)), "NORMAL") << value;
        EXPECT_EQ(CM::ToUserInterfaceString(CM::Enum(value)), QString("NORMAL")) << value;
    }
}

std::vector<int> gCalled;

template <CM::Enum M>
struct Probe
{
    static void f(int tag) { gCalled.push_back(int(M) * 1000 + tag); }
};

TEST(ColorMixMode, DispatchCallsTheInstanceOfTheMode)
{
    gCalled.clear();
    for (int i = 0; i < CM::COUNT; ++i)
        CM::EnumToFunctionTemplateArg<Probe>(CM::Enum(i), i);
    ASSERT_EQ(gCalled.size(), std::size_t(CM::COUNT));
    for (int i = 0; i < CM::COUNT; ++i)
        EXPECT_EQ(gCalled[std::size_t(i)], i * 1000 + i);
}

TEST(ColorMixMode, OutOfRangeModeCallsNormalAndNeverIndexesPastTheTable)
{
    gCalled.clear();
    for (int value : {23, 24, -1, 1 << 30})
        CM::EnumToFunctionTemplateArg<Probe>(CM::Enum(value), 7);
    EXPECT_EQ(gCalled, std::vector<int>(4, 7));
}

} // namespace
