#include "common/painter/layers/palette_settings.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/painter/images/palette.h"
#include "common/painter/tools/painter_interface.h"
#include "parameters/parameter_enum.h"

namespace {

// A painter whose colour panel keeps the gradient handed to it.
class PanelPainter : public PainterInterface
{
public:
    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return nullptr; }
    void PushToEventsBuffer(EventsBuffer::Event const&) override {}
    void SetGradient(Gradient const& gradient) override
    {
        mGradient = gradient;
        ++mCalls;
    }

    Palette mPalette;
    Gradient mGradient;
    int mCalls = 0;
};

// A painter without a colour panel.
class BarePainter : public PainterInterface
{
public:
    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return nullptr; }
    void PushToEventsBuffer(EventsBuffer::Event const&) override {}

    Palette mPalette;
};

Gradient stops_gradient()
{
    Gradient g(QColor(0, 0, 0, 0));
    g.SetColor(0, QColor(10, 20, 30));
    g.SetColorActive(1, false);
    g.mUseTime = false;
    g.mTimeValue = 7.5f;
    return g;
}

} // namespace

TEST(PaletteSettings, SetTakesTheGradientOrTheShadesOfTheBasicColour)
{
    PaletteSettings settings;
    EXPECT_FALSE(settings.mIsSet);
    EXPECT_EQ(settings.mGradient, Gradient(QColor(0, 0, 0, 0)));

    settings.Set(stops_gradient(), QColor(200, 0, 0), true, 2);
    EXPECT_TRUE(settings.mIsSet);
    EXPECT_TRUE(settings.mUseGradient);
    EXPECT_EQ(settings.mGradient, stops_gradient());
    EXPECT_EQ(settings.mGradient.mTimeValue, 7.5f);
    EXPECT_EQ(settings.mTargetColor, 2);

    Gradient shades;
    shades.SetShadesOfColor(QColor(0, 90, 200));
    settings.Set(stops_gradient(), QColor(0, 90, 200), false, 1);
    EXPECT_FALSE(settings.mUseGradient);
    EXPECT_EQ(settings.mGradient.mColors, shades.mColors);
    EXPECT_EQ(settings.mGradient.mColorsActive, shades.mColorsActive);
    EXPECT_EQ(settings.mTargetColor, 1);
}

TEST(PaletteSettings, AssignLeavesTheSetFlagAndWithoutGradientOnlyRefillsTheStops)
{
    PaletteSettings settings;
    settings.Assign(stops_gradient(), QColor(), true, 1);
    EXPECT_FALSE(settings.mIsSet);
    EXPECT_EQ(settings.mGradient, stops_gradient());

    settings.mGradient.mName = "mine";
    settings.Assign(Gradient(QColor(0, 0, 0, 0)), QColor(0, 200, 0), false, 0);
    EXPECT_FALSE(settings.mIsSet);
    EXPECT_EQ(settings.mGradient.mName, "mine");
    EXPECT_EQ(settings.mGradient.mTimeValue, 7.5f);
    EXPECT_EQ(settings.mGradient.mColors[8].hslHue(), QColor(0, 200, 0).hslHue());

    PaletteSettings copy;
    copy = settings;
    PaletteSettings const& itself = copy;
    copy = itself;
    EXPECT_EQ(copy.mGradient.mName, "mine");
    EXPECT_EQ(copy.mIsSet, settings.mIsSet);
    EXPECT_EQ(copy.mTargetColor, settings.mTargetColor);
}

TEST(PaletteSettings, PrintingListsTheFlagTheStopsAndTheTargetWord)
{
    PaletteSettings settings;
    settings.Set(stops_gradient(), QColor(), true, 2);
    std::ostringstream text;
    text << settings;
    std::string const s = text.str();
    EXPECT_EQ(s.rfind("  use gradient: 1\n  gradient: 0:ON:(10, 20, 30, 255) 1:OFF:(", 0), 0u) << s;
    std::string const end = "  target color: WHITE";
    ASSERT_GE(s.size(), end.size());
    EXPECT_EQ(s.substr(s.size() - end.size()), end) << s;
    EXPECT_EQ(s.find('\n', s.find("target")), std::string::npos);

    for (auto [target, word] : {std::pair<int, char const*>{1, "BLACK"}, {0, "NONE"}, {7, "NONE"}}) {
        settings.mTargetColor = target;
        std::ostringstream other;
        other << settings;
        EXPECT_NE(other.str().find(std::string("target color: ") + word), std::string::npos) << target;
    }
}

TEST(PaletteSettings, ApplyingHandsTheGradientAndTargetToThePainterButNotTheFlag)
{
    PaletteSettings settings;
    settings.Set(stops_gradient(), QColor(), true, 2);
    PanelPainter painter;
    bool const useBefore = painter.mPalette.mUseGradient;
    settings.ApplyToPainter(&painter);
    EXPECT_EQ(painter.mCalls, 1);
    EXPECT_EQ(painter.mGradient, stops_gradient());
    EXPECT_EQ(painter.mPalette.mParameters.GetEnum(PaletteParameterIds::GRADIENT_TARGET_COLOR)->mValue, 2);
    EXPECT_EQ(painter.mPalette.mParameters.GetBool(PaletteParameterIds::USE_GRADIENT)->mValue, useBefore);

    // Without a colour panel the target still arrives.
    BarePainter bare;
    EXPECT_NO_THROW(settings.ApplyToPainter(&bare));
    EXPECT_EQ(bare.mPalette.mParameters.GetEnum(PaletteParameterIds::GRADIENT_TARGET_COLOR)->mValue, 2);
    EXPECT_NO_THROW(settings.ApplyToPainter(nullptr));
}
