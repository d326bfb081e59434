#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

#include "undo/action.h"
#include "undo/actions.h"

namespace {

constexpr std::uint64_t kPlenty = 64ull << 30;

// Knows whether its change is applied, and counts every Undo of an action
// already undone and every Redo of one already applied. Undo and Redo take a
// little while, leaving room for another thread's Add.
class StateAction : public Action
{
public:
    explicit StateAction(std::atomic<int>* faults)
        : Action(ActionType::ACTION_TILT)
        , mpFaults(faults)
    {
    }

    void Undo() override
    {
        if (!mApplied)
            ++*mpFaults;
        Busy();
        mApplied = false;
    }

    void Redo() override
    {
        if (mApplied)
            ++*mpFaults;
        Busy();
        mApplied = true;
    }

    void PrintName() const override {}
    int GetType() const override { return mType; }
    int WorksOnLayerWithId() const override { return -1; }

private:
    static void Busy()
    {
        for (int i = 0; i < 20; ++i)
            QThread::yieldCurrentThread();
    }

    std::atomic<int>* mpFaults;
    std::atomic<bool> mApplied{true};
};

// Adds on the GUI thread racing undos and redos on a painter thread must
// leave every applied action at or below the current index and every undone
// one above it; the sanitizer build also sees that no action is used after
// the stack has deleted it.
TEST(ActionsThreads, AddDuringUndoOnAnotherThreadCannotScrambleTheHistory)
{
    std::atomic<int> faults{0};
    Actions actions;
    actions.SetMemoryFigures([] { return kPlenty; }, [] { return kPlenty; });
    for (int i = 0; i < 10; ++i)
        actions.Add(new StateAction(&faults));

    std::atomic<bool> stop{false};
    std::atomic<int> steps{0};
    std::unique_ptr<QThread> painter(QThread::create([&] {
        for (int i = 0; !stop; ++i) {
            // Two undos for each redo, so the history keeps a redo tail.
            Action* const done = i % 3 == 2 ? actions.Redo() : actions.Undo();
            // What Undo and Redo hand back stays usable until the next call.
            if (done) {
                EXPECT_EQ(done->GetType(), ActionType::ACTION_TILT);
            }
            ++steps;
        }
    }));
    painter->start();
    for (int i = 0; i < 3000; ++i) {
        actions.Add(new StateAction(&faults));
        if (i % 4 == 0)
            QThread::yieldCurrentThread();
    }
    // Let the painter thread run a while longer than the adds.
    int const target = steps + 200;
    while (steps < target)
        QThread::yieldCurrentThread();
    stop = true;
    ASSERT_TRUE(painter->wait(30000));

    EXPECT_EQ(faults, 0);
    EXPECT_LE(actions.GetCount(), Actions::kMaxActions);
    // Walking the whole history finds every action in the state its place
    // says.
    while (actions.Undo()) {
    }
    EXPECT_EQ(actions.GetCurrentIndex(), -1);
    while (actions.Redo()) {
    }
    EXPECT_EQ(actions.GetCurrentIndex(), actions.GetCount() - 1);
    EXPECT_EQ(faults, 0);
}

// Runs a function on a thread of its own and waits for it.
void run_on_thread(std::function<void ()> const& function)
{
    std::unique_ptr<QThread> thread(QThread::create(function));
    thread->start();
    ASSERT_TRUE(thread->wait(30000));
}

class CountedAction : public StateAction
{
public:
    CountedAction(std::atomic<int>* faults, int* destroyed)
        : StateAction(faults)
        , mpDestroyed(destroyed)
    {
    }
    ~CountedAction() override { ++*mpDestroyed; }

private:
    int* mpDestroyed;
};

TEST(ActionsThreads, TheActionUndoReturnedOutlivesACutFromAnotherThread)
{
    std::atomic<int> faults{0};
    int destroyed = 0;
    Actions actions;
    actions.SetMemoryFigures([] { return kPlenty; }, [] { return kPlenty; });
    actions.Add(new CountedAction(&faults, &destroyed));

    Action* undone = nullptr;
    run_on_thread([&] { undone = actions.Undo(); });
    ASSERT_NE(undone, nullptr);

    // This thread's Add cuts it from the history, but the painter thread may
    // still be looking at it.
    actions.Add(new CountedAction(&faults, &destroyed));
    EXPECT_EQ(actions.GetCount(), 1);
    EXPECT_NE(actions.GetCurrentAction(), undone);
    EXPECT_EQ(destroyed, 0);
    run_on_thread([&] { EXPECT_EQ(undone->GetType(), ActionType::ACTION_TILT); });

    // Its next call to the stack lets it go.
    run_on_thread([&] { EXPECT_EQ(actions.Redo(), nullptr); });
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(faults, 0);
}

} // namespace
