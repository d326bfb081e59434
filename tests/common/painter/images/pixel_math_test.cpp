#include "common/painter/images/pixel_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using pixel_math::ScalarLanes;

// The nearest whole number, halves up, worked out in double precision; a
// value between -1 and 0 gives 0, as truncation toward zero does.
std::int32_t expected_nearest(float x)
{
    return x < 0.0f ? 0 : static_cast<std::int32_t>(std::floor(double(x) + 0.5));
}

// Every float within a few hundred steps of the whole numbers and the
// halves where rounding turns, the binade edges up to 2^31, values between
// -1 and 0, and random values.
std::vector<float> rounding_cases()
{
    std::vector<float> cases;
    auto around = [&](float centre) {
        float up = centre, down = centre;
        for (int i = 0; i < 300; ++i) {
            cases.push_back(up);
            cases.push_back(down);
            up = std::nextafter(up, 3e9f);
            down = std::nextafter(down, -1.0f);
        }
    };
    for (int n = 0; n <= 300; ++n) {
        around(float(n));
        around(float(n) + 0.5f);
    }
    for (int e = 1; e <= 31; ++e) {
        float const edge = std::ldexp(1.0f, e);
        around(edge);
        around(edge - 0.5f);
    }
    around(-0.5f);
    cases.push_back(-0.0f);
    cases.push_back(std::nextafter(-1.0f, 0.0f));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> small(0.0f, 512.0f);
    std::uniform_int_distribution<std::uint32_t> bits(0u, 0x4EFFFFFFu);
    for (int i = 0; i < 200000; ++i) {
        cases.push_back(small(rng));
        std::uint32_t const b = bits(rng);
        float x;
        std::memcpy(&x, &b, sizeof x);
        cases.push_back(x);
    }
    return cases;
}

// The rounding every blend mode ends with: one wrong value anywhere below
// 2^31 shows in some pixel.
TEST(PixelMath, NearestRoundsHalvesUpForEveryValueAboveMinusOne)
{
    int wrong = 0;
    for (float const x : rounding_cases()) {
        if (x <= -1.0f || x >= 2147483648.0f)
            continue;
        std::int32_t const expected = expected_nearest(x);
        std::int32_t const got = pixel_math::nearest<ScalarLanes>(x);
        if (got != expected && ++wrong <= 10)
            ADD_FAILURE() << "nearest(" << std::hexfloat << x << ") = " << std::dec << got << ", expected "
                          << expected;
        if (x < -pixel_math::kBelowHalf)
            continue;
        // The float form: the same value and never -0.
        float const value = pixel_math::nearest_value<ScalarLanes>(x);
        float const want = float(expected);
        if (std::memcmp(&value, &want, sizeof value) != 0 && ++wrong <= 10)
            ADD_FAILURE() << "nearest_value(" << std::hexfloat << x << ") = " << value << ", expected " << want;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
