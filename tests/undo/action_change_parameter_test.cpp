#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

#include "parameter_cases.h"
#include "test_actions.h"
#include "undo/action_change_parameter.h"
#include "undo/actions.h"

namespace {

std::shared_ptr<Actions> make_stack()
{
    auto actions = std::make_shared<Actions>();
    actions->SetMemoryFigures([] { return 0; }, [] { return 0; });
    return actions;
}

// One action from "from" to "to", recorded as the handler does: built with
// the value before, then finished after the change.
template <class P, class T>
ActionChangeParameter<P, T>* record(P* parameter, T const& from, T const& to)
{
    set_value(parameter, from);
    auto* const action = new ActionChangeParameter<P, T>(parameter, parameter->mValue);
    set_value(parameter, to);
    action->Finish();
    return action;
}

TEST(ActionChangeParameter, ValidExactlyWhenTheValueChanged)
{
    struct Row
    {
        char const* change;
        std::function<bool ()> valid;
        bool expected;
    };
    Row const rows[] = {
        {"int 3 -> 3", [] { return changed_is_valid<ParameterInt, int>(3, 3); }, false},
        {"int 3 -> 4", [] { return changed_is_valid<ParameterInt, int>(3, 4); }, true},
        {"float 0.5 -> next float above", [] { return changed_is_valid<ParameterFloat, float>(0.5f, std::nextafter(0.5f, 1.0f)); },
         true},
        {"float 0.25 -> 0.25", [] { return changed_is_valid<ParameterFloat, float>(0.25f, 0.25f); }, false},
        {"bool false -> true", [] { return changed_is_valid<ParameterBool, bool>(false, true); }, true},
        {"bool true -> true", [] { return changed_is_valid<ParameterBool, bool>(true, true); }, false},
        {"enum 2 -> 2", [] { return changed_is_valid<ParameterEnum, int>(2, 2); }, false},
        {"enum 2 -> 1", [] { return changed_is_valid<ParameterEnum, int>(2, 1); }, true},
        {"string empty -> empty", [] { return changed_is_valid<ParameterString, std::string>("", ""); }, false},
        {"string ab -> ba", [] { return changed_is_valid<ParameterString, std::string>("ab", "ba"); }, true},
        {"string a -> ab", [] { return changed_is_valid<ParameterString, std::string>("a", "ab"); }, true},
        {"string with a zero byte -> cut at it",
         [] { return changed_is_valid<ParameterString, std::string>(std::string("a\0b", 3), "a"); }, true},
        {"colour, alpha only",
         [] { return changed_is_valid<ParameterColor, ColorA8>(ColorA8(1, 2, 3, 4), ColorA8(1, 2, 3, 5)); }, true},
        {"colour unchanged",
         [] { return changed_is_valid<ParameterColor, ColorA8>(ColorA8(1, 2, 3, 4), ColorA8(1, 2, 3, 4)); }, false},
        {"Coord2i (1,2) -> (1,3)",
         [] { return changed_is_valid<ParameterCoord2i, Coord2d<int>>(Coord2d<int>(1, 2), Coord2d<int>(1, 3)); }, true},
        {"Coord2f equal",
         [] { return changed_is_valid<ParameterCoord2f, Coord2d<float>>(Coord2d<float>(1.5f, 2), Coord2d<float>(1.5f, 2)); },
         false},
        {"Coord2f, x by one float step",
         [] {
             return changed_is_valid<ParameterCoord2f, Coord2d<float>>(
                 Coord2d<float>(1.5f, 2), Coord2d<float>(std::nextafter(1.5f, 0.0f), 2));
         },
         true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.change);
        EXPECT_EQ(row.valid(), row.expected);
    }

    // Before Start or without Finish there is no change to speak of.
    auto parameter = make_parameter<ParameterInt>();
    ActionChangeParameter<ParameterInt, int> action(parameter.get());
    EXPECT_FALSE(action.IsValid());
    action.Finish();
    EXPECT_FALSE(action.IsValid());
    action.Start();
    set_value(parameter.get(), 7);
    EXPECT_FALSE(action.IsValid());
    action.Finish();
    EXPECT_TRUE(action.IsValid());
    // Start forgets the "after" value.
    action.Start();
    EXPECT_FALSE(action.mValueNew.has_value());
    EXPECT_EQ(*action.mValueOld, 7);
}

template <class P, class T>
void check_merge_chains(T const& v1, T const& v2, T const& v3)
{
    auto parameter = make_parameter<P>();
    auto actions = make_stack();

    // 1 -> 2 and 2 -> 3 make one step 1 -> 3.
    EXPECT_TRUE(actions->Add(record(parameter.get(), v1, v2)));
    EXPECT_TRUE(actions->Add(record(parameter.get(), v2, v3)));
    EXPECT_EQ(actions->GetCount(), 1);
    actions->Undo();
    EXPECT_EQ(parameter->mValue, v1);
    actions->Redo();
    EXPECT_EQ(parameter->mValue, v3);

    // 1 -> 2 and 2 -> 1 leave nothing: the stack shrinks.
    actions->Clear();
    EXPECT_TRUE(actions->Add(record(parameter.get(), v1, v2)));
    EXPECT_EQ(actions->GetCount(), 1);
    EXPECT_FALSE(actions->Add(record(parameter.get(), v2, v1)));
    EXPECT_EQ(actions->GetCount(), 0);
}

TEST(ActionChangeParameter, MergeChainsOneTwoThreeAndOneTwoOne)
{
    check_merge_chains<ParameterInt, int>(1, 2, 3);
    check_merge_chains<ParameterFloat, float>(0.125f, 0.5f, 0.75f);
    check_merge_chains<ParameterEnum, int>(0, 1, 2);
    check_merge_chains<ParameterString, std::string>("one", "two", "three");
    check_merge_chains<ParameterColor, ColorA8>(ColorA8(1, 1, 1, 1), ColorA8(2, 2, 2, 2), ColorA8(3, 3, 3, 3));
    check_merge_chains<ParameterCoord2i, Coord2d<int>>(Coord2d<int>(1, 1), Coord2d<int>(2, 1), Coord2d<int>(3, 1));
    check_merge_chains<ParameterCoord2f, Coord2d<float>>(Coord2d<float>(1, 0.5f), Coord2d<float>(2, 0.5f),
                                                         Coord2d<float>(3, 0.5f));
    // A flag has two values: only the chain back to the start applies.
    auto flag = make_parameter<ParameterBool>();
    auto actions = make_stack();
    EXPECT_TRUE(actions->Add(record(flag.get(), false, true)));
    EXPECT_FALSE(actions->Add(record(flag.get(), true, false)));
    EXPECT_EQ(actions->GetCount(), 0);
}

TEST(ActionChangeParameter, MergesOnlyAValidChangeOfTheSameParameterAndClass)
{
    auto first = make_parameter<ParameterInt>();
    auto second = make_parameter<ParameterInt>();
    auto other = make_parameter<ParameterFloat>();
    std::unique_ptr<Action> action(record(first.get(), 1, 2));
    ActionLog log;
    int target = 0;

    struct Row
    {
        char const* other;
        std::unique_ptr<Action> action;
        bool mergeable;
    };
    Row rows[] = {
        {"same parameter", std::unique_ptr<Action>(record(first.get(), 2, 3)), true},
        {"same parameter, unchanged", std::unique_ptr<Action>(record(first.get(), 2, 2)), false},
        {"another parameter of the class", std::unique_ptr<Action>(record(second.get(), 2, 3)), false},
        {"a parameter of another class", std::unique_ptr<Action>(record(other.get(), 2.0f, 3.0f)), false},
        {"another kind of action", std::make_unique<ValueAction>(&log, 1, &target, 0, 1), false},
        {"null", nullptr, false},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.other);
        EXPECT_EQ(action->IsMergableWith(row.action.get()), row.mergeable);
    }
}

TEST(ActionChangeParameter, ReportsTypeTwentyOneAndNoLayer)
{
    auto parameter = make_parameter<ParameterBool>();
    ActionChangeParameter<ParameterBool, bool> action(parameter.get(), false);
    EXPECT_EQ(action.GetType(), 21);
    EXPECT_EQ(action.WorksOnLayerWithId(), -1);
    std::ostringstream out;
    action.Print(out);
    EXPECT_EQ(out.str(), "ACTION_CHANGE_PARAMETER");
    testing::internal::CaptureStdout();
    action.PrintName();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ActionChangeParameter, UndoWithBlockedCallbacksChangesTheValueAndTellsNobody)
{
    auto parameter = make_parameter<ParameterFloat>();
    int told = 0;
    parameter->mOnChangeCallbacks.Add(CALLBACKS_ANY_THREAD, [&](Parameter*) { ++told; });
    parameter->mOnChangeCallbacksTyped.Add(CALLBACKS_ANY_THREAD, [&](ParameterFloat*) { ++told; });
    std::unique_ptr<ActionChangeParameter<ParameterFloat, float>> action(record(parameter.get(), 0.25f, 0.5f));
    told = 0;

    parameter->BlockCallbacks(true);
    action->Undo();
    EXPECT_EQ(parameter->mValue, 0.25f);
    EXPECT_EQ(told, 0);
    action->Redo();
    EXPECT_EQ(parameter->mValue, 0.5f);
    EXPECT_EQ(told, 0);
    parameter->BlockCallbacks(false);

    // Restoring the value last told is no news either.
    action->Redo();
    EXPECT_EQ(told, 0);
    action->Undo();
    EXPECT_EQ(told, 2);
}

TEST(ActionChangeParameter, InputValuesRestoreWhatTheRecordedInputMapsTo)
{
    int target = 0;
    // Input 0..100 shown for a stored 0..1000.
    ParameterInt parameter(&target, 1, "size", 0, 1000, 437);
    parameter.mpRangeMap = std::make_unique<RangeMapLinear>(0.0f, 100.0f, 0.0f, 1000.0f);

    ActionChangeParameter<ParameterInt, int> byInput(&parameter, parameter.GetInputValue(), true);
    EXPECT_EQ(*byInput.mValueOld, 44);
    parameter.SetOutputValue(900);
    byInput.Finish();
    EXPECT_EQ(*byInput.mValueNew, 90);
    byInput.Undo();
    EXPECT_EQ(parameter.mValue, 440);

    // Without input values the stored value comes back, clamped to the
    // output range.
    ActionChangeParameter<ParameterInt, int> byStored(&parameter, 1200, false);
    byStored.Finish();
    byStored.Undo();
    EXPECT_EQ(parameter.mValue, 1000);

    // Only numbers have input values.
    auto flag = make_parameter<ParameterBool>();
    EXPECT_FALSE((ActionChangeParameter<ParameterBool, bool>(flag.get(), true, true).mUseInputValue));
}

TEST(ActionChangeParameter, UndoThenRedoRestoresEveryValueExactly)
{
    check_round_trip<ParameterInt, int>(-7, 12);
    check_round_trip<ParameterFloat, float>(0.1f, std::nextafter(0.1f, 1.0f));
    check_round_trip<ParameterBool, bool>(true, false);
    check_round_trip<ParameterEnum, int>(2, 0);
    check_round_trip<ParameterString, std::string>("before", std::string("af\0ter", 6));
    check_round_trip<ParameterColor, ColorA8>(ColorA8(10, 20, 30, 40), ColorA8(250, 5, 0, 255));
    check_round_trip<ParameterCoord2i, Coord2d<int>>(Coord2d<int>(-3, 9), Coord2d<int>(4, -8));
    check_round_trip<ParameterCoord2f, Coord2d<float>>(Coord2d<float>(0.1f, -0.0f),
                                                       Coord2d<float>(std::nextafter(0.1f, 1.0f), 1e-30f));
}

} // namespace
