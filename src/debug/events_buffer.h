#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// The queue of pointer, tablet and tool events that the painter thread works
// through in its loop. An event carries the work to run on that thread; the
// producer picks its kind: 1 a pointer move, 2 a press, 3 the end of a
// pointer gesture, 4 a tablet event, 7 a tool selection.
class EventsBuffer
{
public:
    struct Event
    {
        // Unqueued, kind 0, no work, zero stamp.
        Event() = default;
        // Unqueued, stamped now.
        Event(int type, std::function<void()> const& function)
            : mType(type)
            , mFunction(function)
            , mStamp(std::chrono::steady_clock::now())
        {
        }

        // All bits set until the buffer numbers the event.
        std::uint32_t mId = ~std::uint32_t(0);
        int mType = 0;
        std::function<void()> mFunction;
        // Creation time: the wait of an event counts from here.
        std::chrono::steady_clock::time_point mStamp;
    };
};
