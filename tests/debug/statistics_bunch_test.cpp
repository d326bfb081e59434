#include "debug/statistics_bunch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace {

std::string left(std::string const& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string row(std::string const& name, char const* avg, char const* min, char const* max, char const* sum,
                char const* count)
{
    return left(name, 30) + ": avg: " + left(avg, 12) + " min: " + left(min, 12) + " max: " + left(max, 12)
           + " sum: " + left(sum, 12) + " count: " + left(count, 12) + "\n";
}

TEST(StatisticsBunch, SeriesKeepMinMaxSumAverageAndCount)
{
    StatisticsBunch bunch;
    EXPECT_TRUE(bunch.IsEmpty());
    for (float v : {2.0f, 8.0f, 5.0f})
        bunch.Add("timer_x", v);
    bunch.Add("other", -1.0f);
    EXPECT_FALSE(bunch.IsEmpty());
    StatisticsBunch::Series const s = bunch.Get("timer_x");
    EXPECT_FLOAT_EQ(s.mMin, 2.0f);
    EXPECT_FLOAT_EQ(s.mMax, 8.0f);
    EXPECT_FLOAT_EQ(s.mSum, 15.0f);
    EXPECT_FLOAT_EQ(s.mAverage, 5.0f);
    EXPECT_EQ(s.mCount, 3);
    EXPECT_EQ(bunch.Get("missing").mCount, 0);

    bunch.Add("nan", 1.0f);
    bunch.Add("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(bunch.Get("nan").mMin));
}

TEST(StatisticsBunch, PrintsASortedAlignedTableWithATotalLine)
{
    StatisticsBunch bunch;
    for (float v : {1.f, 2.f, 6.f})
        bunch.Add("b_timer", v);
    bunch.Add("a", 0.5f);
    bunch.Add("a_name_longer_than_thirty_characters", 0.125f);

    std::ostringstream os;
    os << bunch;
    std::string const expected = row("a", "0.5", "0.5", "0.5", "0.5", "1")
                                 + row("a_name_longer_than_thirty_characters", "0.125", "0.125", "0.125", "0.125", "1")
                                 + row("b_timer", "3", "1", "6", "9", "3") + left("SUM", 30) + ": avg: "
                                 + left("3.625", 12) + " min: " + left("1.625", 12) + " max: " + left("6.625", 12)
                                 + "\n";
    EXPECT_EQ(os.str(), expected);
}

TEST(StatisticsBunch, EmptyBunchPrintsNothing)
{
    std::ostringstream os;
    os << StatisticsBunch();
    EXPECT_EQ(os.str(), "");
}

} // namespace
