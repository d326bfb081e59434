#include <gtest/gtest.h>

#include <QSignalSpy>

#include <limits>

#include "input/accelerometer.h"

namespace {

TEST(AccelerometerUpdateProxy, MeansFillThenSlideOverTheLastTenReadings)
{
    EXPECT_FALSE(accelerometer_is_available());
    AccelerometerUpdateProxy proxy;
    QSignalSpy updated(&proxy, &AccelerometerUpdateProxy::TripleUpdated);
    EXPECT_EQ(proxy.GetTag(), 0);
    EXPECT_FALSE(proxy.AddReading(2.0, -1.0, 0.5, 7));
    ASSERT_EQ(updated.count(), 1);
    EXPECT_DOUBLE_EQ(updated.at(0).at(0).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(updated.at(0).at(1).toDouble(), -1.0);
    EXPECT_DOUBLE_EQ(updated.at(0).at(2).toDouble(), 0.5);
    EXPECT_EQ(updated.at(0).at(3).toInt(), 7);
    // Readings 1 .. 15 on x after the first: the 11th on averages the last ten.
    double expected = 0.0;
    for (int i = 2; i <= 15; ++i) {
        proxy.AddReading(double(i), 0.0, 0.0, i);
        int const first = std::max(1, i - 9);
        double sum = first == 1 ? 2.0 : 0.0;
        for (int k = std::max(2, first); k <= i; ++k)
            sum += k;
        expected = sum / double(i - first + 1);
        EXPECT_NEAR(proxy.GetMeanX(), expected, 1e-5) << "reading " << i;
    }
    EXPECT_NEAR(expected, 10.5, 1e-9); // readings 6 .. 15
    EXPECT_EQ(proxy.GetTag(), 15);
}

TEST(AccelerometerUpdateProxy, ADisabledProxyOrABadReadingChangesNothing)
{
    AccelerometerUpdateProxy proxy;
    QSignalSpy updated(&proxy, &AccelerometerUpdateProxy::TripleUpdated);
    proxy.AddReading(1.0, 1.0, 1.0, 1);
    proxy.SetEnabled(false);
    EXPECT_TRUE(proxy.AddReading(5.0, 5.0, 5.0, 2));
    proxy.SetEnabled(true);
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(proxy.AddReading(nan, 0.0, 0.0, 3));
    EXPECT_FALSE(proxy.AddReading(0.0, inf, 0.0, 4));
    EXPECT_EQ(updated.count(), 1);
    EXPECT_DOUBLE_EQ(proxy.GetMeanX(), 1.0);
    EXPECT_EQ(proxy.GetTag(), 1);
}

} // namespace
