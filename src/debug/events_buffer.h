#pragma once

#include <QMutex>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>

#include "debug/statistics_bunch.h"

// The kinds of events the painter's loop tells apart; the numbers are the
// ones the waiting statistics are named after.
enum class EventKind : int
{
    // What FrontType answers for an empty queue.
    NONE = -1,
    MOVE = 1,
    PRESS = 2,
    // The end of a pointer gesture.
    RELEASE = 3,
    // Pen data only, without a pointer step.
    TABLET = 4,
    TOOL_SELECTION = 7,
};

// The queue of pointer, tablet and tool events that the painter thread works
// through in its loop. An event carries the work to run on that thread; the
// producer picks its kind (EventKind).
//
// Any thread may push, pop, ask or clear; each call holds the buffer's
// recursive "EventsBuffer_mutex" for its whole work. The time every event
// waited between its creation and its removal is kept per kind and written
// to standard error when the buffer goes.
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
        Event(EventKind kind, std::function<void()> const& function)
            : Event(int(kind), function)
        {
        }

        EventKind Kind() const { return EventKind(mType); }

        // All bits set until the buffer numbers the event.
        std::uint32_t mId = ~std::uint32_t(0);
        int mType = 0;
        std::function<void()> mFunction;
        // Creation time: the wait of an event counts from here.
        std::chrono::steady_clock::time_point mStamp;
    };

    // A kind that no event has: what FrontType answers for an empty queue.
    static constexpr int NO_EVENT = int(EventKind::NONE);

    EventsBuffer();
    // Writes the waiting statistics, when there are any, then drops the
    // queued events unrun.
    ~EventsBuffer();

    EventsBuffer(EventsBuffer const&) = delete;
    EventsBuffer& operator=(EventsBuffer const&) = delete;

    // Queues a copy at the back, numbered with the next id; its stamp stays.
    void Push(Event const& event);
    // Moves the front event into out and records how long it waited; false,
    // with out untouched, when the queue is empty.
    bool Pop(Event& out);
    bool IsEmpty() const;
    // The kind of the front event, read under the lock; NO_EVENT when empty.
    int FrontType() const;
    EventKind FrontKind() const { return EventKind(FrontType()); }
    // Whether an event of the kind is queued anywhere, read under the lock.
    bool Holds(EventKind kind) const;
    // Drops every queued event unrun; ids keep counting and statistics stay.
    void Clear();

    // "waiting_seconds" and "waiting_seconds_event_<kind>".
    StatisticsBunch const& GetStatistics() const { return *mpStatistics; }

private:
    mutable QMutex mMutex{QMutex::Recursive};
    std::deque<Event> mEvents;
    std::uint32_t mNextId = 0;
    std::unique_ptr<StatisticsBunch> mpStatistics;
};

// "id:<id> type:<kind> timestamp:<local date and time>+<milliseconds>".
std::ostream& operator<<(std::ostream& os, EventsBuffer::Event const& event);
