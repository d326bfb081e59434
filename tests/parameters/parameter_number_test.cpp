#include <gtest/gtest.h>

#include <QThread>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "parameters/parameter_number.h"

namespace {

float signed_sqrt(float x) { return x < 0 ? -std::sqrt(-x) : std::sqrt(x); }
float signed_square(float x) { return x * std::fabs(x); }

std::string printed(Parameter const& p)
{
    std::ostringstream os;
    os << p;
    return os.str();
}

TEST(ParameterNumber, FloatTable)
{
    struct Row
    {
        char const* what;
        float inFrom, inTo, outFrom, outTo, value;
        std::function<void (ParameterFloat&)> op;
        float stored;
        float input;
    };
    auto none = [](ParameterFloat&) {};
    Row const rows[] = {
        {"min 0 max 100", 0, 100, 0, 100, 25, none, 25, 25},
        {"input not brought to the step", 0, 100, 0, 100, 25, [](ParameterFloat& p) { p.SetInputValue(40.4f); }, 40.4f, 40},
        {"output clamped above", 0, 100, 0, 100, 25, [](ParameterFloat& p) { p.SetOutputValue(150); }, 100, 100},
        {"output clamped below", 0, 100, 0, 100, 25, [](ParameterFloat& p) { p.SetOutputValue(-5); }, 0, 0},
        {"input clamped", 0, 100, 0, 100, 25, [](ParameterFloat& p) { p.SetInputValue(-7); }, 0, 0},
        {"0..100 to 0..1.5", 0, 100, 0, 1.5f, 0.75f, none, 0.75f, 50},
        {"50.67 shows 51", 0, 100, 0, 1.5f, 0.75f, [](ParameterFloat& p) { p.SetOutputValue(0.76f); }, 0.76f, 51},
        {"input 50 stores 0.75", 0, 100, 0, 1.5f, 0.2f, [](ParameterFloat& p) { p.SetInputValue(50); }, 0.75f, 50},
        {"0..1 below half", 0, 1, 0, 1, 0.49f, none, 0.49f, 0},
        {"0..1 from half", 0, 1, 0, 1, 0.5f, none, 0.5f, 1},
        {"0..1 top", 0, 1, 0, 1, 1, none, 1, 1},
        {"half rounds away from zero", -10, 10, -10, 10, 2.5f, none, 2.5f, 3},
        {"negative half rounds away from zero", -10, 10, -10, 10, -2.5f, none, -2.5f, -3},
        {"backward output range clamps", 0, 10, 1, 0, 0.5f, [](ParameterFloat& p) { p.SetOutputValue(4); }, 1, 0},
        {"text from a file clamped above", 0, 1, 0, 1, 0, [](ParameterFloat& p) { p.ValueFromString("5"); }, 1, 1},
        {"text from a file clamped below", 0, 100, 0, 1.5f, 0.75f, [](ParameterFloat& p) { p.ValueFromString("-3"); }, 0, 0},
        {"text on a backward range clamped", 0, 10, 1, 0, 0.5f, [](ParameterFloat& p) { p.ValueFromString("4"); }, 1, 0},
        {"text within the range kept", 0, 100, 0, 1.5f, 0.2f, [](ParameterFloat& p) { p.ValueFromString("0.75"); }, 0.75f, 50},
    };
    for (Row const& r : rows) {
        float target = 0;
        ParameterFloat p(&target, 0, "P", r.inFrom, r.inTo, r.outFrom, r.outTo, r.value);
        r.op(p);
        EXPECT_FLOAT_EQ(p.mValue, r.stored) << r.what;
        EXPECT_EQ(p.GetInputValue(), r.input) << r.what;
    }

    float target = 0;
    ParameterFloat p(&target, 0, "P", 0, 100, 0, 1.5f, 0.76f);
    EXPECT_NEAR(p.GetInputValueWithoutRounding(), 50.6667f, 1e-3f);
}

TEST(ParameterNumber, IntTable)
{
    struct Row
    {
        char const* what;
        int min, max, value;
        std::function<void (ParameterInt&)> op;
        int stored;
        int input;
    };
    auto none = [](ParameterInt&) {};
    Row const rows[] = {
        {"set input", 1, 10, 5, [](ParameterInt& p) { p.SetInputValue(7); }, 7, 7},
        {"output clamped above", 1, 10, 5, [](ParameterInt& p) { p.SetOutputValue(12); }, 10, 10},
        {"output clamped below", 1, 10, 5, [](ParameterInt& p) { p.SetOutputValue(0); }, 1, 1},
        {"input clamped", 1, 10, 5, [](ParameterInt& p) { p.SetInputValue(-3); }, 1, 1},
        {"constructor value kept", 0, 10, 20, none, 20, 10},
        {"negative range", -8, -2, -5, [](ParameterInt& p) { p.SetOutputValue(-9); }, -8, -8},
        {"text from a file clamped above", 0, 10, 3, [](ParameterInt& p) { p.ValueFromString("12abc"); }, 10, 10},
        {"huge text from a file clamped", 1, 500, 3, [](ParameterInt& p) { p.ValueFromString("2000000000"); }, 500, 500},
        {"negative text from a file clamped", 1, 500, 3, [](ParameterInt& p) { p.ValueFromString("-40"); }, 1, 1},
        {"text within the range kept", 0, 10, 3, [](ParameterInt& p) { p.ValueFromString("7"); }, 7, 7},
    };
    for (Row const& r : rows) {
        int target = 0;
        ParameterInt p(&target, 0, "I", r.min, r.max, r.value);
        r.op(p);
        EXPECT_EQ(p.mValue, r.stored) << r.what;
        EXPECT_EQ(p.GetInputValue(), r.input) << r.what;
        EXPECT_EQ(p.GetInputValueWithoutRounding(), r.input) << r.what;
    }
}

TEST(ParameterNumber, InputValueOnAnotherScale)
{
    struct Row { float inputValue; float from, to; float expected; };
    Row const rows[] = {
        {50, 1, 100, 50.5f},
        {0, 1, 100, 1},
        {100, 1, 100, 100},
        {50, 100, 1, 50.5f},
        {25, 0, 1, 0.25f},
    };
    for (Row const& r : rows) {
        float target = 0;
        ParameterFloat p(&target, 0, "P", 0, 100, 0, 1, 0);
        p.SetInputValue(r.inputValue);
        EXPECT_FLOAT_EQ(p.GetInputValue(r.from, r.to), r.expected) << r.inputValue << " on " << r.from << ".." << r.to;
        // And back.
        p.SetOutputValue(0.9f);
        p.SetInputValue(r.expected, r.from, r.to);
        EXPECT_EQ(p.GetInputValue(), r.inputValue) << r.inputValue << " on " << r.from << ".." << r.to;
    }
    float target = 0;
    ParameterFloat p(&target, 0, "P", 0, 100, 0, 1, 0.5f);
    p.SetInputValue(500, 1, 100); // clamped to the input range
    EXPECT_FLOAT_EQ(p.mValue, 1);
}

TEST(ParameterNumber, CopyKeepsOwnRangeSetTakesTheOthersRange)
{
    float a = 0, b = 0;
    ParameterFloat source(&a, 0, "S", 0, 10, 3);
    ParameterFloat copied(&b, 1, "C", 0, 1, 0);
    copied.CopyValueFrom(&source);
    EXPECT_EQ(copied.mValue, 1);
    EXPECT_EQ(copied.mpRangeMap->mOutTo, 1);
    copied.SetValueFrom(&source);
    EXPECT_EQ(copied.mValue, 3);
    EXPECT_EQ(copied.mpRangeMap->mInTo, 10);
    EXPECT_EQ(copied.mpRangeMap->mOutTo, 10);

    int i = 0, j = 0;
    ParameterInt intSource(&i, 0, "S", -5, 5, -4);
    ParameterInt intCopied(&j, 1, "C", 0, 3, 0);
    intCopied.CopyValueFrom(&intSource);
    EXPECT_EQ(intCopied.mValue, 0);
    intCopied.SetValueFrom(&intSource);
    EXPECT_EQ(intCopied.mValue, -4);
    EXPECT_EQ(intCopied.mpRangeMap->mOutFrom, -5);
}

TEST(ParameterNumber, SetValueFromKeepsTheKindOfMap)
{
    float a = 0, b = 0;
    ParameterFloat source(&a, 0, "S", 0, 10, 0, 100, 49);
    ParameterFloat warped(&b, 1, "W",
                          std::make_unique<RangeMapNonLinear>(0, 5, 0, 25, signed_square, signed_sqrt), 4);
    EXPECT_EQ(warped.GetInputValue(), 2);
    warped.SetValueFrom(&source);
    ASSERT_NE(dynamic_cast<RangeMapNonLinear*>(warped.mpRangeMap.get()), nullptr);
    EXPECT_EQ(warped.mpRangeMap->mInTo, 10);
    EXPECT_EQ(warped.mpRangeMap->mOutTo, 100);
    EXPECT_EQ(warped.mValue, 49);
    EXPECT_EQ(warped.GetInputValue(), 7); // sqrt(49), not the linear 4.9
    warped.SetInputValue(3);
    EXPECT_FLOAT_EQ(warped.mValue, 9);
}

TEST(ParameterNumber, NotifiesOnlyRealChanges)
{
    float target = 0;
    ParameterFloat p(&target, 0, "P", 0, 10, 5);
    int calls = 0;
    p.mOnChangeCallbacksTyped.Add(QThread::currentThread(), [&](ParameterFloat*) { ++calls; });
    p.SetOutputValue(5);
    p.SetInputValue(5);
    EXPECT_EQ(calls, 0);
    p.SetOutputValue(20);
    p.SetOutputValue(30); // clamped to the same 10
    EXPECT_EQ(calls, 1);
    p.SetInputValue(2, 0, 1);
    EXPECT_EQ(calls, 1);
    p.SetInputValue(0.5f, 0, 1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(p.mValue, 5);
}

TEST(ParameterNumber, PrintLines)
{
    float target = 0;
    ParameterFloat f(&target, 0, "N", 0, 100, 0, 1.5f, 0.75f);
    EXPECT_EQ(printed(f), "id:0 name:N type:FLOAT val:0.75 target_var:0.75 val_in:50 val_out:0.75 "
                          "RangeMap:in[0..100]->out[0..1.5] target_var:0.75 mValueOnChange:0.75");

    int i = 0;
    ParameterInt n(&i, 3, "BrushSimpleParameterIds::SIZE", 1, 10, 5);
    n.BlockCallbacks(true);
    n.SetOutputValue(7);
    i = 2;
    EXPECT_EQ(printed(n), "id:3 name:BrushSimpleParameterIds::SIZE type:INT val:7 target_var:2 val_in:7 val_out:7 "
                          "RangeMap:in[1..10]->out[1..10] target_var:2 mValueOnChange:5");
}

TEST(ParameterNumber, CloneOwnsACopyOfTheMap)
{
    float target = 0;
    ParameterFloat p(&target, 2, "P", std::make_unique<RangeMapNonLinear>(0, 5, 0, 25, signed_square, signed_sqrt), 4);
    p.mpRangeMap->mStep = 2;
    std::unique_ptr<Parameter> clone(p.Clone());
    auto* c = static_cast<ParameterFloat*>(clone.get());
    ASSERT_NE(dynamic_cast<RangeMapNonLinear*>(c->mpRangeMap.get()), nullptr);
    EXPECT_EQ(c->mpRangeMap->mStep, 1);
    EXPECT_EQ(c->GetInputValue(), 2);
    c->mpRangeMap->mOutTo = 100;
    EXPECT_EQ(p.mpRangeMap->mOutTo, 25);
    EXPECT_TRUE(c->HasSameValueAs(&p));
    // The clone's own map now shows 4 as 1; the source still shows 2.
    EXPECT_FALSE(c->HasSameInputValueAs(&p));
}

} // namespace
