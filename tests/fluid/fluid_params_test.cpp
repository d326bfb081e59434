#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fluid/fluid_params.h"

TEST(FluidParamsFrameSteps, DryingRhythmFollowsThePeakVelocity)
{
    struct Row { float peak; float period; float dryme; float wetme; };
    float const below = std::nextafter(0.2f, 0.0f);
    Row const rows[] = {
        {0.0f, 4.0f, 0.001f, 0.0001f},
        {below, 4.0f, 0.001f, 0.0001f},
        {0.2f, 1.0f, 0.00025f, 0.000025f},
        {5.0f, 1.0f, 0.00025f, 0.000025f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.00025f, 0.000025f},
    };
    for (Row const& r : rows) {
        FluidParams p;
        p.UpdateFrameSteps(r.peak);
        EXPECT_EQ(p.dryPeriod, r.period) << r.peak;
        EXPECT_EQ(p.dryme, r.dryme) << r.peak;
        EXPECT_EQ(p.wetme, r.wetme) << r.peak;
    }
    EXPECT_EQ(below, 0.199999988f);
}
