#include <gtest/gtest.h>

#include <QThread>

#include <limits>
#include <vector>

#include "common/qt/toolkit/core/dpi_manager.h"

TEST(DpiManager, ScaledPixelsFollowTheMultiplier)
{
    DpiManager& dpi = DpiManager::GetInstance();
    std::vector<std::pair<int, int>> heard;
    dpi.AddOnDpiChangedCallback(QThread::currentThread(), [&](int base, int now) { heard.emplace_back(base, now); },
                                true);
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
}
