#include "debug/statistics_bunch.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(StatisticsBunch, SeriesKeepMinMaxSumAverageAndCount)
{
    StatisticsBunch bunch;
    for (float v : {2.0f, 8.0f, 5.0f})
        bunch.Add("timer_x", v);
    bunch.Add("other", -1.0f);
    StatisticsBunch::Series const s = bunch.Get("timer_x");
    EXPECT_FLOAT_EQ(s.mMin, 2.0f);
    EXPECT_FLOAT_EQ(s.mMax, 8.0f);
    EXPECT_FLOAT_EQ(s.mSum, 15.0f);
    EXPECT_FLOAT_EQ(s.mAverage, 5.0f);
    EXPECT_EQ(s.mCount, 3);
    EXPECT_EQ(bunch.Get("missing").mCount, 0);

    std::ostringstream os;
    os << bunch;
    EXPECT_EQ(os.str(), "other avg: -1 min: -1 max: -1 sum: -1 count: 1\ntimer_x avg: 5 min: 2 max: 8 sum: 15 count: 3\n");
}

} // namespace
