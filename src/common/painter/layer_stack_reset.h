#pragma once

#include <functional>

// What the painter needs of the list that shows its layers: a change of the
// whole stack (a new or opened artwork) announced as one reset, so that no
// view keeps the rows of the stack it replaced. The layers model implements it.
class LayerStackReset
{
public:
    virtual ~LayerStackReset() = default;

    // Runs the step inside the reset, in the calling thread.
    virtual void ResetWrapper(std::function<void()> const& step) = 0;
};
