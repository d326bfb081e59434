#include "common/painter/images/palette.h"

#include <gtest/gtest.h>

#include <QThread>

#include <memory>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

TEST(Palette, NewPaletteHoldsWhiteTableTransparentBasicColourAndDefaults)
{
    Palette palette;
    ASSERT_EQ(palette.mColors.size(), std::size_t(Palette::COLOR_COUNT));
    EXPECT_EQ(palette.mSize, 3200);
    for (ColorA8 const& c : palette.mColors)
        ASSERT_EQ(c, ColorA8(255, 255, 255, 255));
    EXPECT_EQ(palette.mColor, ColorA8(0, 0, 0, 0));
    EXPECT_FALSE(palette.mUseGradient);
    EXPECT_TRUE(palette.mUseGradientTiming);
    EXPECT_FLOAT_EQ(palette.mGradientSpeed, 17.0f);
    EXPECT_FLOAT_EQ(palette.mNormMax, 0.34f);
    EXPECT_EQ(palette.mParameters.Count(), 7u);
    EXPECT_EQ(palette.mParameters.GetParameter(PaletteParameterIds::GRADIENT_TARGET_COLOR)->mName,
              "PaletteParameterIds::GRADIENT_TARGET_COLOR");
}

TEST(Palette, OneColourWithGradientOffTheWholeTableWithItOn)
{
    Palette palette;
    palette.mColor = ColorA8(255, 0, 0, 255);
    palette.mColors[5] = ColorA8(1, 2, 3, 4);
    std::vector<ColorA8> basic = palette.GetGradientOrBasicColorAsVector();
    ASSERT_EQ(basic.size(), 1u);
    EXPECT_EQ(basic[0], ColorA8(255, 0, 0, 255));

    palette.mParameters.GetBool(PaletteParameterIds::USE_GRADIENT)->mValue = true;
    palette.Update();
    std::vector<ColorA8> const table = palette.GetGradientOrBasicColorAsVector();
    ASSERT_EQ(table.size(), 3200u);
    EXPECT_EQ(table[5], ColorA8(1, 2, 3, 4));
}

TEST(Palette, UseGradientSetOnAnotherThreadTakesEffectOnlyAtUpdate)
{
    Palette palette;
    std::vector<QThread*> announcedOn;
    std::vector<int> announcedIds;
    QObject::connect(&palette, &Palette::ParameterChanged, [&](Parameter* parameter) {
        announcedOn.push_back(QThread::currentThread());
        announcedIds.push_back(parameter->mId);
    });
    // The forwarders ran once at construction; only later changes count here.
    QCoreApplication::processEvents();
    announcedIds.clear();
    announcedOn.clear();

    std::thread gui([&palette] {
        ParameterBool* const use = palette.mParameters.GetBool(PaletteParameterIds::USE_GRADIENT);
        use->mValue = true;
        use->OnChange();
        ParameterFloat* const speed = palette.mParameters.GetFloat(PaletteParameterIds::GRADIENT_SPEED);
        speed->SetInputValue(30);
    });
    gui.join();
    EXPECT_FALSE(palette.mUseGradient);
    EXPECT_FLOAT_EQ(palette.mGradientSpeed, 17.0f);
    EXPECT_EQ(palette.GetGradientOrBasicColorAsVector().size(), 1u);

    palette.Update();
    EXPECT_TRUE(palette.mUseGradient);
    EXPECT_FLOAT_EQ(palette.mGradientSpeed, 30.0f);
    EXPECT_EQ(palette.GetGradientOrBasicColorAsVector().size(), 3200u);

    // Announced on the palette's own thread.
    ASSERT_TRUE(process_events_until([&] { return announcedIds.size() >= 2; }));
    for (QThread* thread : announcedOn)
        EXPECT_EQ(thread, palette.thread());
    EXPECT_EQ(announcedIds[0], int(PaletteParameterIds::USE_GRADIENT));
}

TEST(Palette, NormMaxStaysWithinItsReversedRange)
{
    Palette palette;
    ParameterFloat* const norm = palette.mParameters.GetFloat(PaletteParameterIds::GRADIENT_NORM_MAX);
    norm->SetOutputValue(1.5f);
    palette.Update();
    EXPECT_FLOAT_EQ(palette.mNormMax, 1.0f);
    norm->SetOutputValue(-0.2f);
    palette.Update();
    EXPECT_FLOAT_EQ(palette.mNormMax, 0.0f);
}

TEST(Palette, DelayedWorkRunsAtUpdateInOrder)
{
    Palette palette;
    std::vector<int> ran;
    palette.AddDelayedEvent([&ran] { ran.push_back(1); }, false);
    palette.AddDelayedEvent([&ran] { ran.push_back(2); }, false);
    EXPECT_TRUE(ran.empty());
    palette.Update();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    palette.Update();
    EXPECT_EQ(ran.size(), 2u);
}

TEST(Palette, ABasicColourAskedForFromAnotherThreadLandsAtUpdateTheLatestRequestWinning)
{
    Palette palette;
    ColorA8 const red(0, 0, 255, 255), blue(255, 0, 0, 255), green(0, 255, 0, 255);
    palette.SetBasicColor(red);
    EXPECT_EQ(palette.mColor, red) << "on the palette's own thread at once";

    std::thread([&] {
        palette.SetBasicColor(green);
        palette.SetBasicColor(blue);
    }).join();
    EXPECT_EQ(palette.mColor, red) << "not under a brush step";
    EXPECT_EQ(palette.GetRequestedBasicColor(), blue);
    palette.Update();
    EXPECT_EQ(palette.mColor, blue);

    // The request outlives the palette for a swatch that reads it later.
    std::shared_ptr<BasicColorRequest const> request;
    {
        Palette gone;
        gone.SetBasicColor(green);
        request = gone.GetBasicColorRequest();
    }
    EXPECT_EQ(request->Get(), green);
}

} // namespace
