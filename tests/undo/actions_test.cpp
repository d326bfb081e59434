#include <gtest/gtest.h>

#include <QThread>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/painter/images/system_memory.h"
#include "message_capture.h"
#include "test_actions.h"
#include "undo/actions.h"
#include "undo/multi_action.h"
#include "undo/record_pages.h"

namespace {

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

// Plenty of memory, so that only the tests that want trimming get it.
void give_plenty_of_memory(Actions& actions)
{
    actions.SetMemoryFigures([] { return 16 * kGiB; }, [] { return 16 * kGiB; });
}

// A stack whose three callback lists are counted on the calling thread.
struct CountedStack
{
    CountedStack()
    {
        give_plenty_of_memory(actions);
        actions.AddOnActionAddedCallback(CALLBACKS_ANY_THREAD, [this](Action* a) {
            ++added;
            lastAdded = a;
        });
        actions.AddOnUndoCallback(CALLBACKS_ANY_THREAD, [this] { ++undone; });
        actions.AddOnRedoCallback(CALLBACKS_ANY_THREAD, [this] { ++redone; });
    }

    void ResetCounts()
    {
        added = undone = redone = 0;
        lastAdded = nullptr;
    }

    Actions actions;
    int added = 0;
    int undone = 0;
    int redone = 0;
    Action* lastAdded = nullptr;
};

std::string printed(Action const& action)
{
    std::ostringstream out;
    action.Print(out);
    return out.str();
}

TEST(Action, PrintWritesTheBareNameOfTheTypeAndNothingForUnknownTypes)
{
    struct Row
    {
        int type;
        char const* name;
    };
    Row const rows[] = {
        {0, "MULTIACTION"},
        {3, "ACTION_BRUSH_STROKE_BITMAP"},
        {16, "ACTION_REMOVE_LAYER"},
        {21, "ACTION_CHANGE_PARAMETER"},
        {29, "ACTION_MODIFY_CURVE"},
        {30, ""},
        {-1, ""},
        {std::numeric_limits<int>::min(), ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.type);
        PlainAction const action(row.type);
        std::ostringstream out;
        std::ostream& returned = action.Print(out);
        EXPECT_EQ(&returned, &out);
        EXPECT_EQ(out.str(), row.name);
    }

    // No separator: two in a row run together.
    std::ostringstream out;
    PlainAction(15).Print(PlainAction(10).Print(out));
    EXPECT_EQ(out.str(), "ACTION_DELETE_LAYERACTION_NEW_LAYER");

    ActionChangeParameters const group;
    EXPECT_EQ(printed(group), "ACTION_CHANGE_PARAMETERS");
    EXPECT_EQ(group.GetType(), 0);
}

TEST(Action, AnActionThatOverridesNeitherMergeNorValidityIsAlwaysAStepOfItsOwn)
{
    Actions actions;
    give_plenty_of_memory(actions);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(actions.Add(new PlainAction(ActionType::ACTION_TILT)));
    EXPECT_EQ(actions.GetCount(), 3);
    EXPECT_EQ(actions.GetCurrentIndex(), 2);
}

TEST(Actions, AddResults)
{
    struct Row
    {
        char const* situation;
        std::function<void (Actions&, ActionLog&, int&)> setup;
        std::function<Action* (ActionLog&, int&)> make;
        bool result;
        int count;
        int current;
        int callbacks;
        bool reportsCurrent;
        int destroyed;
        int memoryQueries;
    };
    // Three separate steps on three targets, the last undone.
    static int other1 = 0;
    static int other2 = 0;
    auto threeStepsLastUndone = [](Actions& a, ActionLog& log, int& t) {
        a.Add(new ValueAction(&log, 1, &other1, 0, 1));
        a.Add(new ValueAction(&log, 2, &other2, 0, 1));
        a.Add(new ValueAction(&log, 3, &t, 0, 1));
        a.Undo();
    };
    Row const rows[] = {
        {"recording off",
         [&](Actions& a, ActionLog& log, int& t) {
             threeStepsLastUndone(a, log, t);
             a.CreateNewActions(false);
         },
         [](ActionLog& log, int& t) { return new ValueAction(&log, 9, &t, 0, 5); }, false, 3, 1, 0, false, 1, 0},
        {"invalid", threeStepsLastUndone, [](ActionLog& log, int& t) { return new ValueAction(&log, 9, &t, 4, 4); },
         false, 3, 1, 0, false, 1, 0},
        {"redo tail cut",
         [&](Actions& a, ActionLog& log, int& t) {
             threeStepsLastUndone(a, log, t);
             a.Undo();
         },
         [](ActionLog& log, int& t) { return new ValueAction(&log, 9, &t, 0, 5); }, true, 2, 1, 1, false, 2, 1},
        {"merge into current",
         [](Actions& a, ActionLog& log, int& t) { a.Add(new ValueAction(&log, 1, &t, 0, 1)); },
         [](ActionLog& log, int& t) { return new ValueAction(&log, 9, &t, 1, 2); }, true, 1, 0, 1, true, 1, 1},
        {"merge to invalid",
         [](Actions& a, ActionLog& log, int& t) {
             a.Add(new ValueAction(&log, 1, &other1, 0, 1));
             a.Add(new ValueAction(&log, 2, &t, 0, 1));
         },
         [](ActionLog& log, int& t) { return new ValueAction(&log, 9, &t, 1, 0); }, false, 1, 0, 0, false, 2, 0},
    };
    // The action handed over bare or in a unique_ptr: the stack owns it alike.
    for (bool const inUniquePtr : {false, true}) {
        for (Row const& row : rows) {
            SCOPED_TRACE(row.situation);
            SCOPED_TRACE(inUniquePtr ? "unique_ptr" : "bare pointer");
            ActionLog log;
            int target = 0;
            CountedStack stack;
            row.setup(stack.actions, log, target);
            int queries = 0;
            stack.actions.SetMemoryFigures([] { return 16 * kGiB; }, [&queries] {
                ++queries;
                return 16 * kGiB;
            });
            stack.ResetCounts();
            int const destroyedBefore = log.destroyed;

            Action* const action = row.make(log, target);
            bool const added = inUniquePtr ? stack.actions.Add(std::unique_ptr<Action>(action)) : stack.actions.Add(action);
            EXPECT_EQ(added, row.result);
            EXPECT_EQ(stack.actions.GetCount(), row.count);
            EXPECT_EQ(stack.actions.GetCurrentIndex(), row.current);
            EXPECT_EQ(stack.added, row.callbacks);
            EXPECT_EQ(log.destroyed - destroyedBefore, row.destroyed);
            EXPECT_EQ(queries, row.memoryQueries);
            if (row.callbacks > 0) {
                EXPECT_EQ(stack.lastAdded, row.reportsCurrent ? stack.actions.GetCurrentAction() : action);
            }
            if (row.reportsCurrent) {
                EXPECT_NE(stack.lastAdded, action);
            }
        }
    }
}

TEST(Actions, ThirtyOneAddsKeepThirtyAndDestroyTheOldest)
{
    ActionLog log;
    std::vector<int> targets(31, 0);
    Actions actions;
    give_plenty_of_memory(actions);
    for (int i = 0; i < 31; ++i)
        EXPECT_TRUE(actions.Add(new ValueAction(&log, i + 1, &targets[i], 0, 1)));
    EXPECT_EQ(actions.GetCount(), 30);
    EXPECT_EQ(actions.GetCurrentIndex(), 29);
    EXPECT_EQ(log.destroyedIds, std::vector<int>{1});

    // What is left undoes newest first, down to the second action.
    while (actions.Undo()) {
    }
    EXPECT_EQ(log.calls.size(), 30u);
    EXPECT_EQ(log.calls.front(), -31);
    EXPECT_EQ(log.calls.back(), -2);
}

TEST(Actions, UndoAndRedoCloseTheCurrentActionForMerging)
{
    ActionLog log;
    int target = 0;
    Actions actions;
    give_plenty_of_memory(actions);
    actions.Add(new ValueAction(&log, 1, &target, 0, 1));
    actions.Add(new ValueAction(&log, 2, &target, 1, 2));
    ASSERT_EQ(actions.GetCount(), 1);

    // After an Undo the action below the undone one no longer absorbs.
    actions.Undo();
    actions.Add(new ValueAction(&log, 3, &target, 0, 1));
    actions.Add(new ValueAction(&log, 4, &target, 1, 2, false));
    ASSERT_EQ(actions.GetCount(), 2);
    actions.Undo();
    EXPECT_TRUE(actions.Add(new ValueAction(&log, 5, &target, 1, 3)));
    EXPECT_EQ(actions.GetCount(), 2);

    // After a Redo the redone action does not absorb either.
    actions.Undo();
    actions.Redo();
    EXPECT_TRUE(actions.Add(new ValueAction(&log, 6, &target, 3, 4)));
    EXPECT_EQ(actions.GetCount(), 3);

    // Re-opened, it does.
    actions.AllowMergeWithCurrent();
    EXPECT_TRUE(actions.Add(new ValueAction(&log, 7, &target, 4, 5)));
    EXPECT_EQ(actions.GetCount(), 3);
}

TEST(Actions, UndoAndRedoWalkTheHistoryAndFireTheirCallbacks)
{
    ActionLog log;
    int target = 0;
    CountedStack stack;
    Actions& actions = stack.actions;
    EXPECT_EQ(actions.Undo(), nullptr);
    EXPECT_EQ(actions.Redo(), nullptr);
    EXPECT_FALSE(actions.CanUndo());
    EXPECT_FALSE(actions.CanRedo());

    actions.Add(new ValueAction(&log, 1, &target, 0, 1, false));
    actions.Add(new ValueAction(&log, 2, &target, 1, 2, false));
    target = 2;
    Action* const second = actions.GetCurrentAction();
    EXPECT_EQ(actions.GetUndoAction(), second);
    EXPECT_EQ(actions.GetRedoAction(), nullptr);
    EXPECT_EQ(actions.GetNextAction(), nullptr);
    Action* const first = actions.GetPreviousAction();
    ASSERT_NE(first, nullptr);

    EXPECT_EQ(actions.Undo(), second);
    EXPECT_EQ(target, 1);
    EXPECT_EQ(actions.GetRedoAction(), second);
    EXPECT_EQ(actions.GetNextAction(), second);
    EXPECT_EQ(actions.GetPreviousAction(), nullptr);
    EXPECT_EQ(actions.Undo(), first);
    EXPECT_EQ(target, 0);
    EXPECT_EQ(actions.GetCurrentAction(), nullptr);
    EXPECT_EQ(actions.Undo(), nullptr);
    EXPECT_EQ(stack.undone, 2);

    EXPECT_EQ(actions.Redo(), first);
    EXPECT_EQ(actions.Redo(), second);
    EXPECT_EQ(actions.Redo(), nullptr);
    EXPECT_EQ(target, 2);
    EXPECT_EQ(stack.redone, 2);
    EXPECT_EQ(log.calls, (std::vector<int>{-2, -1, 1, 2}));
}

TEST(Actions, RecordingCounterNestsAndNeverGoesBelowZero)
{
    Actions actions;
    actions.CreateNewActions(true);
    actions.CreateNewActions(true);
    EXPECT_TRUE(actions.CanCreateNewActions());

    actions.CreateNewActions(false);
    actions.CreateNewActions(false);
    actions.CreateNewActions(true);
    EXPECT_FALSE(actions.CanCreateNewActions());
    actions.CreateNewActions(true);
    EXPECT_TRUE(actions.CanCreateNewActions());

    {
        Actions_CreateNewActions_ScopedGuard guard(&actions);
        EXPECT_FALSE(actions.CanCreateNewActions());
        Actions_CreateNewActions_ScopedGuard nested(&actions);
        Actions_CreateNewActions_ScopedGuard none(nullptr);
    }
    EXPECT_TRUE(actions.CanCreateNewActions());
}

TEST(Actions, ClearDeletesEveryActionFiresNothingAndKeepsTheCounter)
{
    ActionLog log;
    int target = 0;
    CountedStack stack;
    stack.actions.Add(new ValueAction(&log, 1, &target, 0, 1, false));
    stack.actions.Add(new ValueAction(&log, 2, &target, 1, 2, false));
    stack.actions.Undo();
    stack.actions.CreateNewActions(false);
    stack.ResetCounts();

    stack.actions.Clear();
    EXPECT_EQ(log.destroyed, 2);
    EXPECT_EQ(stack.actions.GetCount(), 0);
    EXPECT_EQ(stack.actions.GetCurrentIndex(), -1);
    EXPECT_FALSE(stack.actions.CanUndo());
    EXPECT_FALSE(stack.actions.CanRedo());
    EXPECT_FALSE(stack.actions.CanCreateNewActions());
    EXPECT_EQ(stack.added + stack.undone + stack.redone, 0);
}

TEST(Actions, RemoveOldestActionsDropsAFifthButNeverTheCurrentOne)
{
    struct Row
    {
        int count;
        int current;
        int dropped;
        bool result;
    };
    Row const rows[] = {
        {30, 29, 6, true}, {8, 7, 2, true}, {7, 6, 1, true}, {3, 2, 1, true},
        {10, 1, 0, false}, {5, 0, 0, false}, {1, 0, 0, false}, {0, -1, 0, false},
        // A redo tail counts in the fifth but is never dropped.
        {10, 3, 2, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.count << " actions, current " << row.current);
        ActionLog log;
        std::vector<int> targets(row.count, 0);
        Actions actions;
        give_plenty_of_memory(actions);
        for (int i = 0; i < row.count; ++i)
            actions.Add(new ValueAction(&log, i + 1, &targets[i], 0, 1));
        while (actions.GetCurrentIndex() > row.current)
            actions.Undo();
        Action* const current = actions.GetCurrentAction();

        EXPECT_EQ(actions.RemoveOldestActions(), row.result);
        EXPECT_EQ(log.destroyed, row.dropped);
        EXPECT_EQ(actions.GetCount(), row.count - row.dropped);
        EXPECT_EQ(actions.GetCurrentIndex(), row.current - row.dropped);
        EXPECT_EQ(actions.GetCurrentAction(), current);
        for (int i = 0; i < row.dropped; ++i)
            EXPECT_EQ(log.destroyedIds[i], i + 1);
    }
}

TEST(Actions, MemoryReserveGrowsWithInstalledMemoryBetweenItsBounds)
{
    struct Row
    {
        std::uint64_t total;
        double reserve;
    };
    Row const rows[] = {
        {2000000000ull, 2.0e8},  {4000000000ull, 2.0e8}, {8 * kGiB, 5.4424e8},
        {10000000000ull, 6.5e8}, {16 * kGiB, 7.0e8},     {1ull << 50, 7.0e8},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.total);
        EXPECT_NEAR(Actions::MemoryReserve(row.total), row.reserve, row.reserve * 1e-4);
    }
}

// Memory figures the test controls; the free figure may follow how many
// actions have been destroyed.
struct FakeMemory
{
    // The figures set here are the only memory in play: pages an earlier
    // test in the process left kept for the next record would be given back
    // first, and the steps' trim never reached.
    void InstallIn(Actions& actions)
    {
        RecordPages::Release();
        actions.SetMemoryFigures([this] { return total; }, [this] { return free(); });
    }

    std::uint64_t total = 8 * kGiB;
    std::function<std::uint64_t ()> free = [] { return 16 * kGiB; };
};

TEST(Actions, MemoryTrimDropsOnlyTheOldestStepsUntilTheReserveIsFree)
{
    std::uint64_t const reserve = static_cast<std::uint64_t>(std::ceil(Actions::MemoryReserve(8 * kGiB)));
    struct Row
    {
        char const* situation;
        std::uint64_t total;
        std::function<std::uint64_t (int destroyed)> free;
        int dropped;
    };
    Row const rows[] = {
        {"enough free", 8 * kGiB, [&](int) { return reserve; }, 0},
        {"stuck below the reserve", 8 * kGiB, [&](int) { return reserve / 2; }, 10},
        {"a third of the reserve back per step", 8 * kGiB, [&](int d) { return d * reserve / 3; }, 3},
        {"installed memory unknown", kUnknownTotalMemory, [](int) { return std::uint64_t(0); }, 0},
    };
    // The action handed over bare or in a unique_ptr: the stack owns it alike.
    for (bool const inUniquePtr : {false, true})
    for (Row const& row : rows) {
        SCOPED_TRACE(row.situation);
        SCOPED_TRACE(inUniquePtr ? "unique_ptr" : "bare pointer");
        ActionLog log;
        std::vector<int> targets(11, 0);
        Actions actions;
        give_plenty_of_memory(actions);
        for (int i = 0; i < 10; ++i)
            actions.Add(new ValueAction(&log, i + 1, &targets[i], 0, 1));

        FakeMemory memory;
        memory.total = row.total;
        memory.free = [&] { return row.free(log.destroyed); };
        memory.InstallIn(actions);
        ASSERT_TRUE(actions.Add(new ValueAction(&log, 11, &targets[10], 0, 1)));

        EXPECT_EQ(log.destroyed, row.dropped);
        EXPECT_EQ(actions.GetCount(), 11 - row.dropped);
        EXPECT_EQ(actions.GetCurrentIndex(), 10 - row.dropped);
        for (int i = 0; i < row.dropped; ++i)
            EXPECT_EQ(log.destroyedIds[i], i + 1);
        // The newest step is never dropped.
        ASSERT_NE(actions.GetCurrentAction(), nullptr);
        EXPECT_EQ(static_cast<ValueAction*>(actions.GetCurrentAction())->mId, 11);
    }
}

TEST(Actions, UnknownFreeMemoryNeverTrims)
{
    ActionLog log;
    std::vector<int> targets(12, 0);
    Actions actions;
    FakeMemory memory;
    memory.free = [] { return kUnknownFreeMemory; };
    memory.InstallIn(actions);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(actions.Add(new ValueAction(&log, i + 1, &targets[i], 0, 1)));
    EXPECT_EQ(actions.GetCount(), 12);
    EXPECT_EQ(log.destroyed, 0);

    // Known at first, then unknown: the trim stops at the unknown figure.
    int calls = 0;
    memory.free = [&calls] { return calls++ == 0 ? std::uint64_t(0) : kUnknownFreeMemory; };
    EXPECT_TRUE(actions.Add(new ValueAction(&log, 13, &targets[0], 1, 2)));
    EXPECT_EQ(log.destroyed, 1);
}

TEST(Actions, FailedUndoAndRedoAreReportedAndLeaveTheIndexWhereItWas)
{
    MessageCapture capture;
    ActionLog log;
    int target = 0;
    Actions actions;
    give_plenty_of_memory(actions);
    actions.Add(new ValueAction(&log, 1, &target, 0, 1, false));
    actions.Add(new ValueAction(&log, 2, &target, 1, 2, false));
    auto* const second = static_cast<ValueAction*>(actions.GetCurrentAction());

    second->mUndoFails = std::make_exception_ptr(std::bad_alloc());
    EXPECT_EQ(actions.Undo(), nullptr);
    EXPECT_EQ(actions.GetCurrentIndex(), 1);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].kind, MessageKind::Critical);
    EXPECT_EQ(capture.Messages()[0].text, "Unable to undo your action.\n\nError: Not enough memory");

    second->mUndoFails = nullptr;
    EXPECT_EQ(actions.Undo(), second);
    second->mRedoFails = std::make_exception_ptr(std::runtime_error("x"));
    EXPECT_EQ(actions.Redo(), nullptr);
    EXPECT_EQ(actions.GetCurrentIndex(), 0);
    ASSERT_EQ(capture.Messages().size(), 2u);
    EXPECT_EQ(capture.Messages()[1].text, "Unable to redo your action.\n\nError: x");

    // Other exceptions pass through, with the index put back and the lock
    // released.
    second->mRedoFails = std::make_exception_ptr(42);
    EXPECT_THROW(actions.Redo(), int);
    EXPECT_EQ(actions.GetCurrentIndex(), 0);
    second->mRedoFails = nullptr;
    EXPECT_EQ(actions.Redo(), second);
    second->mUndoFails = std::make_exception_ptr(42);
    EXPECT_THROW(actions.Undo(), int);
    EXPECT_EQ(actions.GetCurrentIndex(), 1);
    second->mUndoFails = nullptr;
    EXPECT_TRUE(actions.Add(new ValueAction(&log, 3, &target, 2, 3, false)));
    EXPECT_EQ(capture.Messages().size(), 2u);
}

} // namespace

namespace {

// Runs body on its own thread and fails, ending the process, if it has not
// returned within the time: a listener that deadlocks the stack never would.
void returns_within_seconds(int seconds, std::function<void()> const& body)
{
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        ADD_FAILURE() << "the call did not return within " << seconds << " s: a listener deadlocked the stack";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    runner.join();
    done.get();
}

} // namespace

TEST(Actions, AListenerThatUndoesOrRedoesAgainFromInsideUndoAndRedoBehavesTheSame)
{
    struct Row
    {
        char const* listener;
        bool undo;
    };
    Row const rows[] = {{"undo listener undoing again", true}, {"redo listener redoing again", false}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.listener);
        ActionLog log;
        int target = 0;
        Actions actions;
        give_plenty_of_memory(actions);
        for (int i = 1; i <= 3; ++i)
            actions.Add(new ValueAction(&log, i, &target, i - 1, i, false));
        if (!row.undo) {
            actions.Undo();
            actions.Undo();
            log.calls.clear();
        }
        int nested = 0;
        auto again = [&actions, &nested, undo = row.undo] {
            if (nested++ == 0)
                EXPECT_NE(undo ? actions.Undo() : actions.Redo(), nullptr);
        };
        if (row.undo)
            actions.AddOnUndoCallback(CALLBACKS_ANY_THREAD, again);
        else
            actions.AddOnRedoCallback(CALLBACKS_ANY_THREAD, again);

        returns_within_seconds(20, [&] { EXPECT_NE(row.undo ? actions.Undo() : actions.Redo(), nullptr); });

        EXPECT_EQ(nested, 2);
        EXPECT_EQ(target, row.undo ? 1 : 3);
        EXPECT_EQ(log.calls, row.undo ? std::vector<int>({-3, -2}) : std::vector<int>({2, 3}));
        EXPECT_EQ(actions.CanUndo(), true);
        EXPECT_EQ(actions.CanRedo(), row.undo);
    }
}
