#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/core/angles.h"

TEST(NormalizeAngle180, FoldsEveryTurnIntoTheHalfOpenRange)
{
    struct Row
    {
        double in;
        double out;
    };
    Row const rows[] = {
        {0, 0},       {90, 90},       {179.5, 179.5}, {180, -180}, {270, -90},  {360, 0},     {-90, -90},
        {-180, -180}, {-180.5, 179.5}, {-270, 90},    {725, 5},    {-725, -5}, {1e6, -80},
    };
    for (Row const& row : rows)
        EXPECT_DOUBLE_EQ(normalize_angle_180(row.in), row.out) << row.in;
    EXPECT_TRUE(std::isnan(normalize_angle_180(std::numeric_limits<double>::quiet_NaN())));
}
