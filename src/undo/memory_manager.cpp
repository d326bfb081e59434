#include "undo/memory_manager.h"

#include "undo/actions.h"
#include "undo/record_pages.h"

MemoryManager* MemoryManager::GetInstance()
{
    static MemoryManager instance;
    return &instance;
}

bool MemoryManager::FreeMemory()
{
    // The pages kept for the next record go first; they count for nothing
    // dropped from the history.
    RecordPages::Release();
    Actions* const actions = mpActions.load();
    return actions && actions->RemoveOldestActions();
}

bool MemoryManager::MakeRoom(std::uint64_t bytes)
{
    Actions* const actions = mpActions.load();
    return actions && actions->MakeRoom(bytes);
}

bool MemoryManager::HasRoom(std::uint64_t bytes)
{
    Actions* const actions = mpActions.load();
    return !actions || actions->HasRoom(bytes);
}

void MemoryManager::Unregister(Actions* actions)
{
    mpActions.compare_exchange_strong(actions, nullptr);
}
