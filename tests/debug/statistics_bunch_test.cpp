#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "debug/statistics_bunch.h"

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

TEST(StatisticsBunch, SamplesUpdateMinMaxSumAverageAndCount)
{
    StatisticsBunch bunch;
    EXPECT_TRUE(bunch.IsEmpty());
    for (float v : {1.f, 2.f, 6.f})
        bunch.Add("t", v);
    Statistics<float> const& s = bunch.mStatistics.at("t");
    EXPECT_EQ(s.mMin, 1.f);
    EXPECT_EQ(s.mMax, 6.f);
    EXPECT_EQ(s.mSum, 9.f);
    EXPECT_EQ(s.mAverage, 3.f);
    EXPECT_EQ(s.mCount, 3);

    Statistics<float> const fresh;
    EXPECT_EQ(fresh.mMin, FLT_MAX);
    EXPECT_EQ(fresh.mMax, -FLT_MAX);

    bunch.Add("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(bunch.mStatistics.at("nan").mMin));
}

TEST(StatisticsBunch, MergeWeighsAveragesByCount)
{
    StatisticsBunch into;
    into.Add("t", 3.f); // min 3, max 3, count 1
    into.mStatistics["t"].mMin = 0.5f;
    into.mStatistics["t"].mMax = 4.f;
    StatisticsBunch other;
    other.Add("t", 1.f);
    other.Add("t", 2.f);
    other.Add("only_there", 7.f);

    into.Add(other);
    Statistics<float> const& s = into.mStatistics.at("t");
    EXPECT_EQ(s.mMin, 0.5f);
    EXPECT_EQ(s.mMax, 4.f);
    EXPECT_EQ(s.mCount, 3);
    EXPECT_EQ(s.mSum, 6.f);
    EXPECT_FLOAT_EQ(s.mAverage, 2.f);
    EXPECT_EQ(into.mStatistics.at("only_there").mCount, 1);
    EXPECT_EQ(into.mStatistics.at("only_there").mAverage, 7.f);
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
