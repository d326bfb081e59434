#include "common/core/memory_retry.h"

#include <new>

bool retry_on_bad_alloc(std::function<void()> const& action, std::function<bool()> const& freeMemory)
{
    for (;;) {
        try {
            action();
            return true;
        } catch (std::bad_alloc const&) {
            if (!freeMemory || !freeMemory())
                return false;
        }
    }
}
