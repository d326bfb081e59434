#include <gtest/gtest.h>

#include <cmath>

#include "fluid/opacity_tables.h"

TEST(FluidOpacityTables, OpacityTableValues)
{
    float const* t = fluid_opacity_table();
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[1], 0.002f);
    EXPECT_EQ(t[2999], 1.0f);
    // Every entry is the previous one moved 0.2 % of the way to 1, in double.
    for (int i = 1; i < 2999; ++i)
        ASSERT_EQ(t[i], float(double(t[i - 1]) * 0.998 + 0.002)) << i;
    EXPECT_NEAR(t[1000], 1.0 - std::pow(0.998, 1000), 1e-5);
}

TEST(FluidOpacityTables, InverseTableValues)
{
    float const* inv = fluid_inverse_opacity_table();
    struct Row { int from, to; float value; };
    Row const rows[] = {
        {0, 5, 0.0f}, {6, 10, 1.0f}, {11, 12, 2.0f}, {1500, 1500, 346.0f},
        {2990, 2990, 2901.0f}, {2991, 2991, 2960.0f}, {2992, 2999, 2999.0f},
    };
    for (Row const& r : rows)
        for (int k = r.from; k <= r.to; ++k)
            EXPECT_EQ(inv[k], r.value) << "entry " << k;
    for (int k = 1; k < kFluidOpacityTableSize; ++k) {
        ASSERT_GE(inv[k], inv[k - 1]) << k;
        ASSERT_GE(inv[k], 0.0f) << k;
    }
}

TEST(FluidOpacityTables, OpacityOfAnAmount)
{
    float const* t = fluid_opacity_table();
    struct Row { float amount; float opacity; };
    Row const rows[] = {
        {0.0f, 0.0f}, {-5.0f, 0.0f}, {1.0f, t[1]}, {1.9f, t[1]}, {346.7f, t[346]},
        {2999.9f, 1.0f}, {3000.0f, 1.0f}, {1e9f, 1.0f}, {std::nanf(""), 1.0f},
    };
    for (Row const& r : rows)
        EXPECT_EQ(fluid_opacity(t, r.amount), r.opacity) << r.amount;
}

TEST(FluidOpacityTables, TablesAreBuiltOnceAndShared)
{
    EXPECT_EQ(fluid_opacity_table(), fluid_opacity_table());
    EXPECT_EQ(fluid_inverse_opacity_table(), fluid_inverse_opacity_table());
}
