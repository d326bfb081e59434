#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "parameter_cases.h"
#include "undo/action_change_parameter_handler.h"
#include "undo/actions.h"
#include "undo/multi_action.h"
#include "undo/painter_actions_interface.h"

namespace {

class FakePainter : public PainterActionsInterface
{
public:
    FakePainter() { mActions.SetMemoryFigures([] { return std::uint64_t(0); }, [] { return std::uint64_t(0); }); }

    Actions* GetActions() override { return &mActions; }

    Actions mActions;
};

// Undoes every step, noting the parameter's value after each, then redoes
// them all the same way.
template <class P>
std::pair<std::vector<int>, std::vector<int>> walk(Actions& actions, P const& parameter)
{
    std::pair<std::vector<int>, std::vector<int>> values;
    while (actions.Undo())
        values.first.push_back(parameter.mValue);
    while (actions.Redo())
        values.second.push_back(parameter.mValue);
    return values;
}

TEST(ActionChangeParameterHandler, StepsRecordedForOneTwoThreeFour)
{
    struct Row
    {
        bool allowMerge;
        bool updateAfterEach;
        std::vector<int> undoValues;
        std::vector<int> redoValues;
    };
    Row const rows[] = {
        {true, false, {1}, {4}},
        {false, false, {1, 1, 1}, {2, 3, 4}},
        {false, true, {3, 2, 1}, {2, 3, 4}},
        {true, true, {1}, {4}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(::testing::Message() << "allow merge " << row.allowMerge << ", update " << row.updateAfterEach);
        FakePainter painter;
        auto parameter = make_parameter<ParameterInt>();
        set_value(parameter.get(), 1);
        ActionChangeParameterHandler handler(&painter);
        handler.AddParameter(parameter.get(), row.allowMerge, false);
        for (int value : {2, 3, 4}) {
            set_value(parameter.get(), value);
            EXPECT_TRUE(handler.AddAction(parameter.get()));
            if (row.updateAfterEach)
                handler.UpdateParameter(parameter.get());
        }
        EXPECT_EQ(painter.mActions.GetCount(), static_cast<int>(row.undoValues.size()));
        auto const values = walk(painter.mActions, *parameter);
        EXPECT_EQ(values.first, row.undoValues);
        EXPECT_EQ(values.second, row.redoValues);
    }
}

TEST(ActionChangeParameterHandler, UnregisteredParametersRecordNothing)
{
    FakePainter painter;
    ActionChangeParameterHandler handler(&painter);
    auto registered = make_parameter<ParameterFloat>();
    auto stranger = make_parameter<ParameterFloat>();
    handler.AddParameter(registered.get(), true, false);
    set_value(registered.get(), 5.0f);
    set_value(stranger.get(), 5.0f);

    handler.UpdateParameter(stranger.get());
    handler.SetAllowMerge(stranger.get(), false);
    EXPECT_FALSE(handler.AddAction(stranger.get()));
    EXPECT_FALSE(handler.AddActions({registered.get(), stranger.get()}, true));
    EXPECT_FALSE(handler.AddActions({}, true));
    EXPECT_EQ(painter.mActions.GetCount(), 0);

    // The registered one was left as it was by all that.
    EXPECT_TRUE(handler.AddAction(registered.get()));
    handler.Clear();
    set_value(registered.get(), 6.0f);
    EXPECT_FALSE(handler.AddAction(registered.get()));
    EXPECT_EQ(painter.mActions.GetCount(), 1);
}

TEST(ActionChangeParameterHandler, AParameterOfUnknownTypeRecordsNothing)
{
    FakePainter painter;
    ActionChangeParameterHandler handler(&painter);
    auto parameter = make_parameter<ParameterInt>();
    handler.AddParameter(parameter.get(), true, false);
    set_value(parameter.get(), 9);
    parameter->mType = ParameterType::Enum(8);
    EXPECT_EQ(handler.CreateAction(parameter.get(), std::make_shared<ActionChangeParameterHandler::ParameterProperties<int>>()),
              nullptr);
    EXPECT_FALSE(handler.AddAction(parameter.get()));
    EXPECT_FALSE(handler.AddActions({parameter.get()}, false));
    EXPECT_EQ(painter.mActions.GetCount(), 0);
}

TEST(ActionChangeParameterHandler, AnUnchangedParameterRecordsNothingButStillClosesTheCurrentStep)
{
    FakePainter painter;
    ActionChangeParameterHandler handler(&painter);
    auto open = make_parameter<ParameterInt>();
    auto closing = make_parameter<ParameterBool>();
    handler.AddParameter(open.get(), true, false);
    handler.AddParameter(closing.get(), false);

    set_value(open.get(), 1);
    EXPECT_TRUE(handler.AddAction(open.get()));
    EXPECT_FALSE(handler.AddAction(closing.get()));
    set_value(open.get(), 2);
    EXPECT_TRUE(handler.AddAction(open.get()));
    EXPECT_EQ(painter.mActions.GetCount(), 2);
}

TEST(ActionChangeParameterHandler, RegisteringAgainReplacesTheSnapshot)
{
    FakePainter painter;
    ActionChangeParameterHandler handler(&painter);
    int target = 0;
    ParameterInt parameter(&target, 1, "size", 0, 1000, 437);
    parameter.mpRangeMap = std::make_unique<RangeMapLinear>(0.0f, 100.0f, 0.0f, 1000.0f);
    handler.AddParameter(&parameter, true, false);
    parameter.SetOutputValue(500);
    handler.AddParameter(&parameter, false, true);

    // Snapshot 50 on the input range, merging off: two steps from 50.
    parameter.SetOutputValue(600);
    EXPECT_TRUE(handler.AddAction(&parameter));
    parameter.SetOutputValue(700);
    EXPECT_TRUE(handler.AddAction(&parameter));
    EXPECT_EQ(painter.mActions.GetCount(), 2);
    painter.mActions.Undo();
    EXPECT_EQ(parameter.mValue, 500);

    // With input values, a stored change too small to show is no change.
    painter.mActions.Clear();
    handler.UpdateParameter(&parameter);
    parameter.SetOutputValue(503);
    EXPECT_FALSE(handler.AddAction(&parameter));
    parameter.SetOutputValue(437);
    EXPECT_TRUE(handler.AddAction(&parameter));
    painter.mActions.Undo();
    EXPECT_EQ(parameter.mValue, 500);
}

TEST(ActionChangeParameterHandler, SeveralParametersMakeOneGroup)
{
    FakePainter painter;
    ActionChangeParameterHandler handler(&painter);
    auto a = make_parameter<ParameterEnum>();
    auto b = make_parameter<ParameterString>();
    handler.AddParameter(a.get(), true);
    handler.AddParameter(b.get(), true);

    // A list of one still makes a group.
    set_value(a.get(), 2);
    EXPECT_TRUE(handler.AddActions({a.get()}, true));
    auto* const single = dynamic_cast<ActionChangeParameters*>(painter.mActions.GetCurrentAction());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetActions().size(), 1u);

    // One of the listed parameters unchanged: the change of the other is
    // still a step (it used to be dropped with the whole group).
    handler.UpdateParameter(a.get());
    set_value(b.get(), std::string("name"));
    EXPECT_TRUE(handler.AddActions({a.get(), b.get()}, false));
    EXPECT_EQ(painter.mActions.GetCount(), 2);

    // Left open, the next groups of the same parameters merge into it: one
    // step that undoes both.
    set_value(a.get(), 1);
    EXPECT_TRUE(handler.AddActions({a.get(), b.get()}, false));
    set_value(a.get(), 0);
    set_value(b.get(), std::string("other"));
    EXPECT_TRUE(handler.AddActions({a.get(), b.get()}, false));
    EXPECT_EQ(painter.mActions.GetCount(), 2);
    painter.mActions.Undo();
    EXPECT_EQ(a->mValue, 2);
    EXPECT_EQ(b->mValue, "");
}

template <class P, class T>
void check_through_handler(T const& before, T const& after)
{
    FakePainter painter;
    ActionChangeParameterHandler handler(&painter);
    auto parameter = make_parameter<P>();
    set_value<P, T>(parameter.get(), before);
    if constexpr (ActionChangeParameter<P, T>::kIsNumber)
        handler.AddParameter(parameter.get(), true, false);
    else
        handler.AddParameter(parameter.get(), true);
    set_value<P, T>(parameter.get(), after);
    EXPECT_TRUE(handler.AddAction(parameter.get()));

    Action* const action = painter.mActions.GetCurrentAction();
    ASSERT_NE((dynamic_cast<ActionChangeParameter<P, T>*>(action)), nullptr);
    EXPECT_EQ(action->GetType(), 21);
    painter.mActions.Undo();
    EXPECT_EQ(parameter->mValue, before);
    painter.mActions.Redo();
    EXPECT_EQ(parameter->mValue, after);
}

TEST(ActionChangeParameterHandler, EachParameterClassGetsItsOwnActionThatRestoresExactly)
{
    check_through_handler<ParameterInt, int>(3, -4);
    check_through_handler<ParameterFloat, float>(0.5f, std::nextafter(0.5f, 1.0f));
    check_through_handler<ParameterBool, bool>(false, true);
    check_through_handler<ParameterEnum, int>(0, 2);
    check_through_handler<ParameterString, std::string>("ab", "ba");
    check_through_handler<ParameterColor, ColorA8>(ColorA8(1, 2, 3, 4), ColorA8(1, 2, 3, 0));
    check_through_handler<ParameterCoord2i, Coord2d<int>>(Coord2d<int>(1, 2), Coord2d<int>(1, 3));
    check_through_handler<ParameterCoord2f, Coord2d<float>>(Coord2d<float>(0.25f, 1), Coord2d<float>(0.25f, -1));
}

TEST(ActionChangeParameterHandler, CreateActionStartsFromTheSnapshotWithNoAfterValue)
{
    FakePainter painter;
    ActionChangeParameterHandler handler(&painter);
    auto parameter = make_parameter<ParameterColor>();
    auto snapshot = std::make_shared<ActionChangeParameterHandler::ParameterProperties<ColorA8>>();
    snapshot->mValue = ColorA8(9, 8, 7, 6);
    auto action = handler.CreateAction(parameter.get(), snapshot);
    auto* const typed = dynamic_cast<ActionChangeParameter<ParameterColor, ColorA8>*>(action.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(*typed->mValueOld, ColorA8(9, 8, 7, 6));
    EXPECT_FALSE(typed->mValueNew.has_value());
    EXPECT_TRUE(typed->mOpenForMerging);

    // A snapshot of another value type does not fit.
    auto wrong = std::make_shared<ActionChangeParameterHandler::ParameterProperties<int>>();
    EXPECT_EQ(handler.CreateAction(parameter.get(), wrong), nullptr);
}

} // namespace
