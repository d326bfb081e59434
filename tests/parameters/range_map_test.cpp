#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "parameters/range_map.h"

namespace {

float const kNaN = std::numeric_limits<float>::quiet_NaN();

float signed_sqrt(float x) { return x < 0 ? -std::sqrt(-x) : std::sqrt(x); }
float signed_square(float x) { return x * std::fabs(x); }

TEST(RangeMap, LinearTable)
{
    struct Row
    {
        float inFrom, inTo, outFrom, outTo;
        bool toOutput; // else output to input
        float value, expected;
    };
    Row const rows[] = {
        // 0..100 -> 0..1.5
        {0, 100, 0, 1.5f, true, 50, 0.75f},
        {0, 100, 0, 1.5f, true, 150, 1.5f},
        {0, 100, 0, 1.5f, true, -3, 0},
        {0, 100, 0, 1.5f, false, 0.75f, 50},
        {0, 100, 0, 1.5f, false, 2, 100},
        {0, 100, 0, 1.5f, false, -1, 0},
        // backward 0..10 -> 1..0, results stay within 0..1
        {0, 10, 1, 0, true, 2.5f, 0.75f},
        {0, 10, 1, 0, true, -5, 1},
        {0, 10, 1, 0, true, 20, 0},
        {0, 10, 1, 0, false, 0.75f, 2.5f},
        // zero-width input at 5: above gives outTo, below outFrom, at 5 the smaller bound
        {5, 5, 0, 2, true, 6, 2},
        {5, 5, 0, 2, true, 4, 0},
        {5, 5, 0, 2, true, 5, 0},
        {5, 5, 2, 0, true, 6, 0},
        {5, 5, 2, 0, true, 4, 2},
        {5, 5, 2, 0, true, 5, 0},
        // zero-width output range, mapped back
        {0, 10, 3, 3, false, 4, 10},
        {0, 10, 3, 3, false, 2, 0},
        {0, 10, 3, 3, false, 3, 0},
        // not a number gives the lower bound
        {0, 100, 0, 1.5f, true, kNaN, 0},
        {0, 10, 1, 0, true, kNaN, 0},
        {0, 100, 0, 1.5f, false, kNaN, 0},
        {10, 0, 0, 1, false, kNaN, 0},
    };
    for (Row const& r : rows) {
        RangeMapLinear const map(r.inFrom, r.inTo, r.outFrom, r.outTo);
        float const got = r.toOutput ? map.ToOutputRange(r.value) : map.ToInputRangeWithoutRounding(r.value);
        EXPECT_FLOAT_EQ(got, r.expected) << map << (r.toOutput ? " to output " : " to input ") << r.value;
    }
}

TEST(RangeMap, NonLinearSquareMapRoundTrips)
{
    RangeMapNonLinear const map(-1000000.f, 1000000.f, -1e12f, 1e12f, signed_square, signed_sqrt);
    for (float x : {-1000000.f, -12345.f, -1.f, 0.f, 0.5f, 777.f, 250000.f, 1000000.f}) {
        float const y = map.ToOutputRange(x);
        EXPECT_NEAR(y, double(x) * std::fabs(double(x)), 1e-6 * std::max(1.0, double(x) * double(x)))
            << x;
        EXPECT_NEAR(map.ToInputRangeWithoutRounding(y), x, 1e-5 * std::max(1.f, std::fabs(x))) << x;
    }
    // Clamped in the warped space.
    EXPECT_FLOAT_EQ(map.ToOutputRange(3e6f), 1e12f);
    EXPECT_FLOAT_EQ(map.ToInputRangeWithoutRounding(-4e12f), -1000000.f);
}

TEST(RangeMap, NonLinearCallsItsFunctionsInOrder)
{
    std::vector<float> calls;
    auto toLinear = [&calls](float v) {
        calls.push_back(v);
        return v;
    };
    RangeMapNonLinear const map(0, 10, 2, 4, [](float v) { return v; }, toLinear);
    EXPECT_FLOAT_EQ(map.ToOutputRange(5), 3);
    EXPECT_EQ(calls, (std::vector<float>{4, 2}));
    calls.clear();
    EXPECT_FLOAT_EQ(map.ToInputRangeWithoutRounding(3.5f), 7.5f);
    EXPECT_EQ(calls, (std::vector<float>{4, 2, 3.5f}));
}

TEST(RangeMap, NonLinearWithoutFunctionsRaises)
{
    RangeMapNonLinear const noTo(0, 1, 0, 1, signed_square, nullptr);
    EXPECT_THROW(noTo.ToOutputRange(0.5f), std::bad_function_call);
    EXPECT_THROW(noTo.ToInputRangeWithoutRounding(0.5f), std::bad_function_call);
    RangeMapNonLinear const noFrom(0, 1, 0, 1, nullptr, signed_sqrt);
    EXPECT_THROW(noFrom.ToOutputRange(0.5f), std::bad_function_call);
}

TEST(RangeMap, PrintedForm)
{
    struct Row { float inFrom, inTo, outFrom, outTo; char const* text; };
    Row const rows[] = {
        {0, 100, 0, 1.5f, "in[0..100]->out[0..1.5]"},
        {0, 10, 1, 0, "in[0..10]->out[1..0]"},
        {-1000000.f, 1000000.f, -1e12f, 1e12f, "in[-1e+06..1e+06]->out[-1e+12..1e+12]"},
        {0.1f, 1234567.f, -0.25f, 3, "in[0.1..1.23457e+06]->out[-0.25..3]"},
    };
    for (Row const& r : rows) {
        std::ostringstream os;
        os << RangeMapLinear(r.inFrom, r.inTo, r.outFrom, r.outTo);
        EXPECT_EQ(os.str(), r.text);
    }
}

TEST(RangeMap, CloneKeepsKindBoundsAndFunctionsWithStepOne)
{
    RangeMapNonLinear source(0, 100, 0, 1e4f, signed_square, signed_sqrt);
    source.mStep = 5;
    std::unique_ptr<RangeMap> const copy = source.Clone();
    ASSERT_NE(dynamic_cast<RangeMapNonLinear*>(copy.get()), nullptr);
    EXPECT_EQ(copy->mStep, 1.0f);
    EXPECT_EQ(copy->mOutTo, 1e4f);
    EXPECT_FLOAT_EQ(copy->ToOutputRange(50), source.ToOutputRange(50));

    RangeMapLinear linear(1, 2, 3, 4);
    linear.mStep = 0.5f;
    std::unique_ptr<RangeMap> const linearCopy = linear.Clone();
    ASSERT_NE(dynamic_cast<RangeMapLinear*>(linearCopy.get()), nullptr);
    EXPECT_EQ(linearCopy->mStep, 1.0f);
    std::ostringstream a, b;
    a << linear;
    b << *linearCopy;
    EXPECT_EQ(a.str(), b.str());
}

} // namespace
