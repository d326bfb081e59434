#pragma once

#include <atomic>
#include <cstdint>

class Actions;

// The process-wide holder of the painter's undo stack, through which an
// allocation failure anywhere frees memory by dropping old undo steps.
class MemoryManager
{
public:
    static MemoryManager* GetInstance();

    // Drops the oldest steps of the registered stack
    // (Actions::RemoveOldestActions); false when nothing was dropped or no
    // stack is registered.
    bool FreeMemory();
    // Before an allocation of bytes on the thread that drives the stack:
    // old steps are dropped while the allocation would take the free
    // memory below the stack's reserve (Actions::MakeRoom).
    bool MakeRoom(std::uint64_t bytes);
    // Whether an allocation of bytes fits above the stack's reserve as the
    // memory stands (true without a stack).
    bool HasRoom(std::uint64_t bytes);

    // Forgets the stack if it is the registered one; a stack calls it as it
    // is destroyed.
    void Unregister(Actions* actions);

    // The registered stack, not owned; set by the painter core set-up.
    std::atomic<Actions*> mpActions{nullptr};

private:
    MemoryManager() = default;
};
