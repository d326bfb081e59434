#include "debug/events_buffer.h"

#include <QMutexLocker>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "parameters/diagnostics.h"


EventsBuffer::EventsBuffer()
    : mpStatistics(std::make_unique<StatisticsBunch>())
{
}

EventsBuffer::~EventsBuffer()
{
    if (mpStatistics->IsEmpty() || !developer_notes_enabled(lcStatistics()))
        return;
    std::ostringstream table;
    table << *mpStatistics;
    write_diagnostic(std::cerr, table.str());
}

void EventsBuffer::Push(Event const& event)
{
    QMutexLocker lock(&mMutex);
    mEvents.push_back(event);
    mEvents.back().mId = mNextId++;
}

bool EventsBuffer::Pop(Event& out)
{
    QMutexLocker lock(&mMutex);
    if (mEvents.empty())
        return false;
    out = std::move(mEvents.front());
    mEvents.pop_front();
    auto const waited = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now()
                                                                              - out.mStamp);
    float const seconds = float(waited.count()) * 1e-9f;
    mpStatistics->Add("waiting_seconds", seconds);
    mpStatistics->Add("waiting_seconds_event_" + std::to_string(out.mType), seconds);
    return true;
}

bool EventsBuffer::IsEmpty() const
{
    QMutexLocker lock(&mMutex);
    return mEvents.empty();
}

int EventsBuffer::FrontType() const
{
    QMutexLocker lock(&mMutex);
    return mEvents.empty() ? NO_EVENT : mEvents.front().mType;
}

bool EventsBuffer::Holds(EventKind kind) const
{
    QMutexLocker lock(&mMutex);
    return std::any_of(mEvents.begin(), mEvents.end(), [kind](Event const& e) { return e.Kind() == kind; });
}

void EventsBuffer::Clear()
{
    QMutexLocker lock(&mMutex);
    mEvents.clear();
}

std::ostream& operator<<(std::ostream& os, EventsBuffer::Event const& event)
{
    // The stamp is on the steady clock (waiting times); the text shows the
    // wall-clock time it stands for.
    auto const wall = std::chrono::system_clock::now()
        - std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::steady_clock::now() - event.mStamp);
    std::time_t const t = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&t, &local);
    char text[128];
    std::strftime(text, sizeof text, "%c", &local);
    auto const ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count()
        % 1000;
    os << "id:" << event.mId << " type:" << event.mType << " timestamp:" << text << "+" << ms;
    return os;
}
