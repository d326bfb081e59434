#pragma once

#include <functional>

// Runs action; while it throws std::bad_alloc, runs freeMemory (dropping the
// oldest undo steps, say) and tries again as long as that freed something.
// True when the action completed, false when nothing more could be freed.
// Other exceptions pass through.
bool retry_on_bad_alloc(std::function<void()> const& action, std::function<bool()> const& freeMemory);
