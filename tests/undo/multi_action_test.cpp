#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>

#include "test_actions.h"
#include "undo/actions.h"
#include "undo/multi_action.h"

namespace {

std::unique_ptr<MultiAction> group_of(ActionLog* log, std::vector<int*> const& targets, int before, int after,
                                      int type = ActionType::MULTIACTION, int firstId = 1)
{
    std::unique_ptr<MultiAction> group = type == ActionType::ACTION_CHANGE_PARAMETERS
                                             ? std::make_unique<ActionChangeParameters>()
                                             : std::make_unique<MultiAction>(type);
    int id = firstId;
    for (int* target : targets)
        group->AddAction(std::make_unique<ValueAction>(log, id++, target, before, after));
    return group;
}

TEST(MultiAction, ValidWithoutChildrenNeverAndWithAnyChangedChild)
{
    ActionLog log;
    int a = 0;
    int b = 0;
    EXPECT_FALSE(MultiAction(ActionType::MULTIACTION).IsValid());
    EXPECT_FALSE(ActionChangeParameters().IsValid());
    EXPECT_TRUE(group_of(&log, {&a, &b}, 0, 1)->IsValid());
    EXPECT_FALSE(group_of(&log, {&a, &b}, 1, 1)->IsValid());

    Actions actions;
    EXPECT_FALSE(actions.Add(new ActionChangeParameters));
    EXPECT_FALSE(actions.Add(group_of(&log, {&a, &b}, 1, 1).release()));
    EXPECT_EQ(actions.GetCount(), 0);
}

// A change of several layers, one of them already at the new value, used to
// be dropped whole, so the change of the others could not be undone.
TEST(MultiAction, AGroupWithOneUnchangedChildIsStillRecordedAndUndoesTheOthers)
{
    ActionLog log;
    int a = 1;
    int b = 3;
    auto mixed = group_of(&log, {&a}, 0, 1);
    mixed->AddAction(std::make_unique<ValueAction>(&log, 5, &b, 3, 3));
    EXPECT_TRUE(mixed->IsValid());

    // The unchanged child can be dropped; what is left is still the change.
    mixed->RemoveInvalidActions();
    ASSERT_EQ(mixed->GetActions().size(), 1u);
    EXPECT_TRUE(mixed->IsValid());

    Actions actions;
    actions.SetMemoryFigures([] { return 0; }, [] { return 0; });
    EXPECT_TRUE(actions.Add(mixed.release()));
    EXPECT_EQ(actions.GetCount(), 1);
    actions.Undo();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 3);

    auto none = group_of(&log, {&a, &b}, 2, 2);
    none->RemoveInvalidActions();
    EXPECT_TRUE(none->GetActions().empty());
    EXPECT_FALSE(none->IsValid());
}

TEST(MultiAction, UndoAndRedoRunTheChildrenFirstToLast)
{
    ActionLog log;
    int a = 0;
    int b = 0;
    auto group = group_of(&log, {&a, &b}, 0, 1);
    group->Undo();
    group->Redo();
    EXPECT_EQ(log.calls, (std::vector<int>{-1, -2, 1, 2}));
    EXPECT_EQ(group->GetType(), 0);
    EXPECT_EQ(group->WorksOnLayerWithId(), -1);

    int destroyedBefore = log.destroyed;
    group.reset();
    EXPECT_EQ(log.destroyed - destroyedBefore, 2);
}

TEST(MultiAction, MergesChildByChildWithAGroupOfTheSameShape)
{
    ActionLog log;
    int a = 0;
    int b = 0;
    int c = 0;
    struct Row
    {
        char const* situation;
        std::function<std::unique_ptr<Action> ()> other;
        bool mergeable;
    };
    Row const rows[] = {
        {"same shape", [&] { return group_of(&log, {&a, &b}, 1, 2); }, true},
        {"change-parameters group of the same shape",
         [&] { return group_of(&log, {&a, &b}, 1, 2, ActionType::ACTION_CHANGE_PARAMETERS); }, true},
        {"three children", [&] { return group_of(&log, {&a, &b, &c}, 1, 2); }, false},
        {"children in another order", [&] { return group_of(&log, {&b, &a}, 1, 2); }, false},
        {"not a group", [&] { return std::make_unique<ValueAction>(&log, 7, &a, 1, 2); }, false},
        {"invalid group", [&] { return group_of(&log, {&a, &b}, 2, 2); }, false},
        {"null", [] { return std::unique_ptr<Action>(); }, false},
    };
    for (int type : {int(ActionType::MULTIACTION), int(ActionType::ACTION_CHANGE_PARAMETERS)}) {
        for (Row const& row : rows) {
            SCOPED_TRACE(::testing::Message() << row.situation << ", type " << type);
            auto group = group_of(&log, {&a, &b}, 0, 1, type);
            std::unique_ptr<Action> other = row.other();
            EXPECT_EQ(group->IsMergableWith(other.get()), row.mergeable);
        }
    }

    // Through the stack: one step from 0 to 2 for both children.
    Actions actions;
    actions.SetMemoryFigures([] { return 0; }, [] { return 0; });
    EXPECT_TRUE(actions.Add(group_of(&log, {&a, &b}, 0, 1, ActionType::ACTION_CHANGE_PARAMETERS).release()));
    EXPECT_TRUE(actions.Add(group_of(&log, {&a, &b}, 1, 2).release()));
    EXPECT_EQ(actions.GetCount(), 1);
    a = b = 2;
    actions.Undo();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    actions.Redo();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
}

// A child that fails half-way used to leave the group half undone while the
// stack kept counting it as applied, so the next Undo did the first children
// twice.
TEST(MultiAction, AFailingChildLeavesNoHalfUndoneGroup)
{
    ActionLog log;
    int a = 1;
    int b = 1;
    int c = 1;
    auto group = group_of(&log, {&a, &b, &c}, 0, 1);
    auto* const third = static_cast<ValueAction*>(group->GetActions()[2].get());

    third->mUndoFails = std::make_exception_ptr(std::bad_alloc());
    EXPECT_THROW(group->Undo(), std::bad_alloc);
    EXPECT_EQ(log.calls, (std::vector<int>{-1, -2, 2, 1}));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);

    third->mUndoFails = nullptr;
    group->Undo();
    EXPECT_EQ(a + b + c, 0);
    log.calls.clear();
    third->mRedoFails = std::make_exception_ptr(std::runtime_error("x"));
    EXPECT_THROW(group->Redo(), std::runtime_error);
    EXPECT_EQ(log.calls, (std::vector<int>{1, 2, -2, -1}));
    EXPECT_EQ(a + b + c, 0);
}

} // namespace
