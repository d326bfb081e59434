#include "common/painter/images/byte_scale.h"
#include "common/painter/images/color_blending.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using ColorBlending::ByteScale;

namespace {

// The float scaling the integer form stands in for.
int float_scaled(int v, float opacity)
{
    return ColorBlending::scale_byte<pixel_math::ScalarLanes>(v, opacity);
}

::testing::AssertionResult same_on_every_byte(ByteScale q, float opacity)
{
    // The vector loops hold both numbers in 16-bit lanes.
    if (q.mul < 0 || q.mul > 65535 || q.add < 0 || q.add > 65535)
        return ::testing::AssertionFailure() << "opacity " << opacity << ": " << q.mul << ", " << q.add;
    if (q.round < -1 || q.round > 32767)
        return ::testing::AssertionFailure() << "opacity " << opacity << ": rounding multiplier " << q.round;
    for (int v = 0; v < 256; ++v) {
        int const got = (v * q.mul + q.add) >> 16;
        if (got != float_scaled(v, opacity))
            return ::testing::AssertionFailure() << "opacity " << opacity << " byte " << v << ": " << got
                                                 << " instead of " << float_scaled(v, opacity);
        int const rounded = (v * q.round + 16384) >> 15;
        if (q.round >= 0 && rounded != float_scaled(v, opacity))
            return ::testing::AssertionFailure() << "opacity " << opacity << " byte " << v << ": " << rounded
                                                 << " instead of " << float_scaled(v, opacity) << " rounding";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Whenever a multiply-add is found it gives the float bits for every byte.
// One is found for nearly every opacity; a few whole percents have none,
// where the float products of some bytes land just below a half and of
// others just on it, which no straight line follows (0.21: bytes 50 and
// 250 round up, 150 down); the row loops then keep the float scaling.
TEST(ByteScale, FoundFormsGiveTheFloatBitsOnEveryByte)
{
    auto missing = [](std::vector<float> const& opacities) {
        std::vector<float> none;
        for (float opacity : opacities) {
            if (std::optional<ByteScale> const q = ColorBlending::find_byte_scale(opacity))
                EXPECT_TRUE(same_on_every_byte(*q, opacity));
            else
                none.push_back(opacity);
        }
        return none;
    };
    std::vector<float> steps = {0.0f, 0.5f, 0.7f, 0.37f, 0.999f, 0.99999994f, 1e-7f, 0.25f, 0.75f};
    for (int k = 1; k < 255; ++k)
        steps.push_back(float(k) / 255.0f);
    EXPECT_EQ(missing(steps), std::vector<float>());

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> random;
    for (int i = 0; i < 20000; ++i)
        random.push_back(std::nextafter(unit(rng), 0.0f));
    EXPECT_LE(missing(random).size(), random.size() / 1000);

    std::vector<float> percents;
    for (int p = 1; p < 100; ++p)
        percents.push_back(float(p) / 100.0f);
    EXPECT_EQ(missing(percents), std::vector<float>({0.21f, 0.39f, 0.42f, 0.65f, 0.78f}));
}

// The rounding multiply serves most opacities; where the float products
// round near halves in a way its fixed half does not follow, the
// multiply-add remains (0.26, whose rows the blending tests run).
TEST(ByteScale, RoundingMultiplierWhereOneGivesTheFloatBits)
{
    int rounded = 0;
    for (int p = 1; p < 100; ++p) {
        std::optional<ByteScale> const q = ColorBlending::find_byte_scale(float(p) / 100.0f);
        if (q && q->round >= 0)
            ++rounded;
    }
    EXPECT_GE(rounded, 85);
    for (float opacity : {0.5f, 0.7f, 0.37f, 0.25f})
        EXPECT_GE(ColorBlending::find_byte_scale(opacity)->round, 0) << opacity;
    EXPECT_EQ(ColorBlending::find_byte_scale(0.5f)->round, 16384);
    std::optional<ByteScale> const q = ColorBlending::find_byte_scale(0.26f);
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->round, -1);
}

TEST(ByteScale, OpacitiesOutsideTheScaledRangeHaveNone)
{
    for (float opacity : {1.0f, 1.5f, -0.1f, std::nanf("")})
        EXPECT_FALSE(ColorBlending::find_byte_scale(opacity).has_value()) << opacity;
}

// The remembered form follows the opacity asked, also when two alternate.
TEST(ByteScale, RememberedFormFollowsTheOpacity)
{
    for (int round = 0; round < 3; ++round) {
        for (float opacity : {0.3f, 0.8f, 0.3f}) {
            ByteScale const* q = ColorBlending::byte_scale_for(opacity);
            ASSERT_NE(q, nullptr);
            EXPECT_TRUE(same_on_every_byte(*q, opacity));
        }
    }
    EXPECT_EQ(ColorBlending::byte_scale_for(1.0f), nullptr);
}
