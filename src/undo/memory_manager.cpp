#include "undo/memory_manager.h"

#include "undo/actions.h"

MemoryManager* MemoryManager::GetInstance()
{
    static MemoryManager instance;
    return &instance;
}

bool MemoryManager::FreeMemory()
{
    Actions* const actions = mpActions.load();
    return actions && actions->RemoveOldestActions();
}

void MemoryManager::Unregister(Actions* actions)
{
    mpActions.compare_exchange_strong(actions, nullptr);
}
