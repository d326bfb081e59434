#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "parameters/color_a.h"
#include "parameters/coord2d.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_color.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_enum.h"
#include "parameters/parameter_number.h"
#include "parameters/parameter_string.h"
#include "undo/action_change_parameter.h"

// A parameter of each class with an outside variable of its own, made the
// same way for every test, and a setter that changes the value as the user
// interface does (stored value, then the change notification).

template <class P>
struct TestParameter;

// The outside variable is a base of its own, so that it exists before the
// parameter writes it.
template <class T>
struct TestTarget
{
    T mTarget{};
};

template <>
struct TestParameter<ParameterInt> : TestTarget<int>, ParameterInt
{
    TestParameter() : ParameterInt(&mTarget, 1, "int", -100, 100, 0) {}
};

template <>
struct TestParameter<ParameterFloat> : TestTarget<float>, ParameterFloat
{
    TestParameter() : ParameterFloat(&mTarget, 2, "float", -100.0f, 100.0f, 0.0f) {}
};

template <>
struct TestParameter<ParameterBool> : TestTarget<bool>, ParameterBool
{
    TestParameter() : ParameterBool(&mTarget, 3, "bool", false) {}
};

enum class TestMode : int
{
    FIRST,
    SECOND,
    THIRD,
};

template <>
struct TestParameter<ParameterEnum> : TestTarget<TestMode>, ParameterEnumTarget<TestMode>
{
    TestParameter() : ParameterEnumTarget<TestMode>(&mTarget, 4, "enum", TestMode::FIRST) {}
};

template <>
struct TestParameter<ParameterString> : TestTarget<std::string>, ParameterString
{
    TestParameter() : ParameterString(&mTarget, 5, "string", "") {}
};

template <>
struct TestParameter<ParameterColor> : TestTarget<ColorA8>, ParameterColor
{
    TestParameter() : ParameterColor(&mTarget, 6, "color", ColorA8(0, 0, 0, 255)) {}
};

template <>
struct TestParameter<ParameterCoord2i> : TestTarget<Coord2d<int>>, ParameterCoord2i
{
    TestParameter() : ParameterCoord2i(&mTarget, 7, "coord2i", Coord2d<int>(0, 0)) {}
};

template <>
struct TestParameter<ParameterCoord2f> : TestTarget<Coord2d<float>>, ParameterCoord2f
{
    TestParameter() : ParameterCoord2f(&mTarget, 8, "coord2f", Coord2d<float>(0.0f, 0.0f)) {}
};

template <class P>
std::unique_ptr<P> make_parameter()
{
    return std::make_unique<TestParameter<P>>();
}

template <class P, class T>
void set_value(P* parameter, T const& value)
{
    parameter->mValue = value;
    parameter->OnChange();
}

// Whether an action over a change from "from" to "to" is valid.
template <class P, class T>
bool changed_is_valid(T const& from, T const& to)
{
    auto parameter = make_parameter<P>();
    set_value<P, T>(parameter.get(), from);
    ActionChangeParameter<P, T> action(parameter.get());
    action.Start();
    set_value<P, T>(parameter.get(), to);
    action.Finish();
    return action.IsValid();
}

// Undo gives back "before" and Redo "after", bit for bit, any number of
// times, and the action keeps both.
template <class P, class T>
void check_round_trip(T const& before, T const& after)
{
    auto parameter = make_parameter<P>();
    set_value<P, T>(parameter.get(), before);
    ActionChangeParameter<P, T> action(parameter.get());
    action.Start();
    set_value<P, T>(parameter.get(), after);
    action.Finish();
    for (int i = 0; i < 2; ++i) {
        action.Undo();
        EXPECT_EQ(parameter->mValue, before);
        action.Redo();
        EXPECT_EQ(parameter->mValue, after);
    }
    EXPECT_EQ(*action.mValueOld, before);
    EXPECT_EQ(*action.mValueNew, after);
}
