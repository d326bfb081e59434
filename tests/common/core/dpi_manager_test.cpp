#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <limits>
#include <vector>

#include "common/core/dpi_manager.h"

TEST(DpiManager, ScaledPixelsFollowTheMultiplier)
{
    DpiManager& dpi = DpiManager::GetInstance();
    std::vector<std::pair<int, int>> heard;
    auto const listener = dpi.AddOnDpiChangedCallback(
        QThread::currentThread(), [&](int base, int now) { heard.emplace_back(base, now); }, true);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(72, 72));
    EXPECT_EQ(dpi.GetScaledPixels(10, 72), 10);
    EXPECT_EQ(dpi.GetScaledPixels(0, 72), 0);

    dpi.SetDpiMultiplier(1.5f);
    EXPECT_EQ(dpi.GetCurrentDpi(), 108);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], std::make_pair(72, 108));
    EXPECT_EQ(dpi.GetScaledPixels(3, 72), 5); // 4.5 away from zero
    EXPECT_EQ(dpi.GetScaledPixels(-3, 72), -5);
    dpi.SetDpiMultiplier(0.01f);
    EXPECT_EQ(dpi.GetScaledPixels(1, 72), 1);
    EXPECT_EQ(dpi.GetScaledPixels(-1, 72), -1);

    // Nonsense is ignored; an equal DPI tells nobody.
    dpi.SetDpiMultiplier(1.0f);
    std::size_t const count = heard.size();
    dpi.SetDpiMultiplier(-2.0f);
    dpi.SetDpiMultiplier(std::numeric_limits<float>::quiet_NaN());
    dpi.SetDpiMultiplier(1.001f);
    EXPECT_EQ(heard.size(), count);
    EXPECT_EQ(dpi.GetCurrentDpi(), 72);
    dpi.SetDpiMultiplier(1.0f);
    dpi.RemoveOnDpiChangedCallback(listener);
}

TEST(DpiManager, ScaledPixelsKeepTheirSignAndAtLeastOnePixel)
{
    DpiManager& dpi = DpiManager::GetInstance();
    struct Row
    {
        float multiplier;
        int pixels;
        int expected;
    };
    Row const rows[] = {
        {1.0f, 200, 200}, {2.0f, 200, 400}, {2.0f, -7, -14}, {0.5f, 3, 2},   {0.5f, -3, -2},
        {0.1f, 1, 1},     {0.1f, -1, -1},   {0.1f, 0, 0},    {1.25f, 2, 3}, {1.25f, -2, -3},
    };
    for (Row const& row : rows) {
        dpi.SetDpiMultiplier(row.multiplier);
        EXPECT_EQ(dpi.GetScaledPixels(row.pixels), row.expected) << row.multiplier << " " << row.pixels;
    }
    dpi.SetDpiMultiplier(2.0f);
    EXPECT_EQ(dpi.GetScaledSize(QSize(200, 300)), QSize(400, 600));
    EXPECT_EQ(dpi.GetScaledSize(QSize(200, 300), 144), QSize(200, 300));
    dpi.SetDpiMultiplier(1.0f);
}

TEST(DpiManager, ListenersHearThePreviousAndTheNewDpiOfBothFactors)
{
    DpiManager& dpi = DpiManager::GetInstance();
    std::vector<std::pair<int, int>> heard;
    auto const listener = dpi.AddOnDpiChangedCallback(
        QThread::currentThread(), [&](int before, int now) { heard.emplace_back(before, now); }, false);
    dpi.SetDpiMultiplier(2.0f);
    dpi.SetDpi(96.0f);
    dpi.SetDpi(96.2f); // 192.4 and 192 are the same interface DPI
    dpi.SetDpi(72.0f);
    dpi.SetDpiMultiplier(1.0f);
    dpi.RemoveOnDpiChangedCallback(listener);
    std::vector<std::pair<int, int>> const expected = {{72, 144}, {144, 192}, {192, 144}, {144, 72}};
    EXPECT_EQ(heard, expected);
}

TEST(DpiManager, AStandardScreenStandsForTheBaseDpiAndAPointOnNoScreenChangesNothing)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    DpiManager& dpi = DpiManager::GetInstance();
    EXPECT_FLOAT_EQ(DpiManager::ScreenBaseDpi(nullptr), 72.0f);

    dpi.SetDpi(50.0f);
    dpi.UpdateScreenDpi(QPoint(-100000, -100000));
    EXPECT_FLOAT_EQ(dpi.GetDpi(), 50.0f);
    dpi.UpdateScreenDpi(screen->virtualGeometry().center());
    EXPECT_FLOAT_EQ(dpi.GetDpi(), DpiManager::ScreenBaseDpi(screen));
#ifndef Q_OS_MACOS
    if (qFuzzyCompare(screen->logicalDotsPerInch(), 96.0)) {
        EXPECT_FLOAT_EQ(dpi.GetDpi(), 72.0f);
    }
#endif
    dpi.SetDpi(72.0f);
}
