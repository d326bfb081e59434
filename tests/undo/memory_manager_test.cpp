#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "test_actions.h"
#include "undo/actions.h"
#include "undo/memory_manager.h"

namespace {

// Leaves the manager as it found it.
class RegisteredStack
{
public:
    explicit RegisteredStack(Actions* actions)
        : mpPrevious(MemoryManager::GetInstance()->mpActions.exchange(actions))
    {
    }
    ~RegisteredStack() { MemoryManager::GetInstance()->mpActions = mpPrevious; }

private:
    Actions* mpPrevious;
};

TEST(MemoryManager, FreeMemoryDropsOldStepsOfTheRegisteredStackWhileItCan)
{
    MemoryManager* const manager = MemoryManager::GetInstance();
    EXPECT_EQ(manager, MemoryManager::GetInstance());
    RegisteredStack none(nullptr);
    EXPECT_FALSE(manager->FreeMemory());

    ActionLog log;
    std::vector<int> targets(10, 0);
    Actions actions;
    actions.SetMemoryFigures([] { return 0; }, [] { return 0; });
    for (int i = 0; i < 10; ++i)
        actions.Add(new ValueAction(&log, i + 1, &targets[i], 0, 1));
    RegisteredStack registered(&actions);

    // 10 -> 8 -> 6 -> 5 -> 4 -> 3 -> 2, then the current index is 1.
    std::vector<int> counts;
    while (manager->FreeMemory())
        counts.push_back(actions.GetCount());
    EXPECT_EQ(counts, (std::vector<int>{8, 6, 5, 4, 3, 2}));
    EXPECT_EQ(actions.GetCurrentIndex(), 1);
    EXPECT_EQ(log.destroyed, 8);
}

TEST(MemoryManager, ADestroyedStackIsNoLongerReachedThroughTheManager)
{
    RegisteredStack none(nullptr);
    auto actions = std::make_unique<Actions>();
    MemoryManager::GetInstance()->mpActions = actions.get();
    actions.reset();
    EXPECT_EQ(MemoryManager::GetInstance()->mpActions.load(), nullptr);
    EXPECT_FALSE(MemoryManager::GetInstance()->FreeMemory());

    // Another stack registered meanwhile stays registered.
    Actions kept;
    auto other = std::make_unique<Actions>();
    MemoryManager::GetInstance()->mpActions = &kept;
    other.reset();
    EXPECT_EQ(MemoryManager::GetInstance()->mpActions.load(), &kept);
}

} // namespace
