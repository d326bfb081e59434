#include "common/painter/images/palette.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

#include "common/core/color_qt.h"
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

namespace {

// A table whose entries tell their index apart.
std::vector<ColorA8> indexed_table()
{
    std::vector<ColorA8> t(Palette::COLOR_COUNT);
    for (int i = 0; i < Palette::COLOR_COUNT; ++i)
        t[std::size_t(i)] = ColorA8((unsigned char)(i & 255), (unsigned char)(i >> 8), 0, 255);
    return t;
}

TEST(Palette, NonlinearityCurveRunsFromZeroToOne)
{
    Palette palette;
    struct Case
    {
        float c1, c2, h, e;
    } const cases[] = {
        {0.75f, 4.1f, 0, 0},       {0.75f, 4.1f, 1600, 0.2595f}, {0.75f, 4.1f, 3190, 0.9942f},
        {0.75f, 4.1f, 3199, 1.0f}, {8, 9, 3199, 1.0f},
    };
    for (Case const& c : cases) {
        palette.mExpCoeff1 = c.c1;
        palette.mExpCoeff2 = c.c2;
        EXPECT_NEAR(palette.NonlinearityCurve(c.h), c.e, 2e-4) << c.c1 << " " << c.c2 << " at " << c.h;
    }
}

TEST(Palette, NonlinearityWithADippingCurvePutsStopsUpTo2340AtTheStart)
{
    Palette palette;
    palette.mExpCoeff1 = 8;
    palette.mExpCoeff2 = 9;
    for (int h = 0; h <= 2340; h += 10)
        ASSERT_LE(palette.NonlinearityCurve(float(h)), 0.0f) << h;
    EXPECT_GT(palette.NonlinearityCurve(2350), 0.0f);
    // The stops at position 0 collapse into the last of them.
    std::vector<ColorA8> table = indexed_table();
    palette.ApplyNonlinearity(table);
    EXPECT_EQ(table[0], indexed_table()[2340]);
}

TEST(Palette, NonlinearityWithDefaultsPressesEarlyColoursTogether)
{
    Palette palette;
    std::vector<ColorA8> table = indexed_table();
    palette.ApplyNonlinearity(table);
    EXPECT_EQ(table[0], indexed_table()[0]);
    // Position 0.2595 of the row shows entry 1600.
    int const at = int(0.2595f * 3200);
    int const shown = table[std::size_t(at)].b | table[std::size_t(at)].g << 8;
    EXPECT_NEAR(shown, 1600, 12);
    std::vector<ColorA8> shorter(10, ColorA8(1, 2, 3, 4));
    palette.ApplyNonlinearity(shorter);
    EXPECT_EQ(shorter[0], ColorA8(1, 2, 3, 4)) << "a table of another length is left alone";
}

TEST(Palette, NonlinearityTowardBlackEndsBlack)
{
    Palette palette;
    palette.mTargetColor = PaletteGradientTargetColor::BLACK;
    std::vector<ColorA8> table(Palette::COLOR_COUNT, ColorA8(255, 255, 255, 255));
    palette.ApplyNonlinearity(table);
    EXPECT_EQ(table[0], ColorA8(255, 255, 255, 255));
    EXPECT_LE(table.back().r + table.back().g + table.back().b, 3);
    EXPECT_EQ(table.back().a, 255);
}

TEST(Palette, FillFromBasicColorRunsFromADarkShadeToWhite)
{
    Palette palette;
    for (ColorA8 const basic : {ColorA8(0, 0, 255, 255), ColorA8(128, 128, 128, 255)}) {
        palette.mColor = basic;
        palette.FillFromBasicColor();
        ASSERT_EQ(palette.mColors.size(), std::size_t(Palette::COLOR_COUNT));
        QColor const first = color_to_qcolor(palette.mColors.front());
        EXPECT_NEAR(first.lightnessF(), 0.1, 0.01);
        EXPECT_EQ(palette.mColors.back(), ColorA8(255, 255, 255, 255));
        for (ColorA8 const& c : palette.mColors)
            ASSERT_EQ(c.a, 255);
    }
    EXPECT_EQ(palette.mColors.front().r, palette.mColors.front().b) << "a grey gives grey shades";
}

TEST(Palette, DrawNonlinearityDrawsTheCurveInItsBox)
{
    Palette palette;
    QImage image(140, 140, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        palette.DrawNonlinearity(&painter);
    }
    EXPECT_GT(qRed(image.pixel(20, 120)), 100) << "the curve starts at the box's lower left";
    EXPECT_GT(qRed(image.pixel(120, 20)), 100) << "and ends at its upper right";
    EXPECT_EQ(image.pixel(120, 120), qRgb(0, 0, 0));
}

TEST(Palette, BasicColourIsReadWholeWhileAnotherThreadWritesIt)
{
    Palette palette;
    ColorA8 const a(0, 0, 0, 0), b(255, 255, 255, 255);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 200000; ++i)
            palette.mColor = (i & 1) ? a : b;
        done = true;
    });
    int torn = 0;
    while (!done) {
        ColorA8 const c = palette.mColor;
        torn += !(c == a || c == b);
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
