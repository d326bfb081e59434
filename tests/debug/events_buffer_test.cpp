#include "debug/events_buffer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(EventsBuffer, EventsPopInPushOrderAndIdsKeepCountingAfterClear)
{
    EventsBuffer buffer;
    std::vector<int> ran;
    EventsBuffer::Event const unqueued(2, [] {});
    EXPECT_EQ(unqueued.mId, ~std::uint32_t(0));

    for (int i = 0; i < 3; ++i)
        buffer.Push(EventsBuffer::Event(1, [&ran, i] { ran.push_back(i); }));
    EXPECT_EQ(buffer.FrontType(), 1);
    for (std::uint32_t expected = 0; expected < 2; ++expected) {
        EventsBuffer::Event out;
        ASSERT_TRUE(buffer.Pop(out));
        EXPECT_EQ(out.mId, expected);
        out.mFunction();
    }
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));

    // Clear drops the third unrun; the next push takes id 3.
    buffer.Clear();
    EXPECT_TRUE(buffer.IsEmpty());
    buffer.Push(EventsBuffer::Event(3, [&ran] { ran.push_back(9); }));
    EventsBuffer::Event out;
    ASSERT_TRUE(buffer.Pop(out));
    EXPECT_EQ(out.mId, 3u);
    EXPECT_EQ(out.mType, 3);
    out.mFunction();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 9}));
}

TEST(EventsBuffer, PoppingAnEmptyQueueIsFalseAndLeavesTheTargetAlone)
{
    EventsBuffer buffer;
    EventsBuffer::Event out(4, [] {});
    out.mId = 77;
    EXPECT_FALSE(buffer.Pop(out));
    EXPECT_EQ(out.mId, 77u);
    EXPECT_EQ(out.mType, 4);
    EXPECT_TRUE(static_cast<bool>(out.mFunction));
    EXPECT_EQ(buffer.FrontType(), EventsBuffer::NO_EVENT);
    EXPECT_TRUE(buffer.GetStatistics().IsEmpty());
}

// A kind is found wherever it waits in the queue, not only at the front,
// and no longer once its event was popped or the queue cleared.
TEST(EventsBuffer, HoldsFindsAKindAnywhereInTheQueue)
{
    EventsBuffer buffer;
    EXPECT_FALSE(buffer.Holds(EventKind::PRESS));
    for (EventKind kind : {EventKind::MOVE, EventKind::MOVE, EventKind::PRESS, EventKind::MOVE})
        buffer.Push(EventsBuffer::Event(kind, [] {}));
    EXPECT_EQ(buffer.FrontKind(), EventKind::MOVE);
    EXPECT_TRUE(buffer.Holds(EventKind::PRESS));
    EXPECT_TRUE(buffer.Holds(EventKind::MOVE));
    EXPECT_FALSE(buffer.Holds(EventKind::RELEASE));
    EventsBuffer::Event out;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(buffer.Pop(out));
    EXPECT_EQ(out.Kind(), EventKind::PRESS);
    EXPECT_FALSE(buffer.Holds(EventKind::PRESS));
    EXPECT_TRUE(buffer.Holds(EventKind::MOVE));
    buffer.Clear();
    EXPECT_FALSE(buffer.Holds(EventKind::MOVE));
}

TEST(EventsBuffer, WaitingTimesAreRecordedPerKind)
{
    EventsBuffer buffer;
    // Made long before it is queued: that time counts as waiting too.
    EventsBuffer::Event early(1, [] {});
    early.mStamp -= std::chrono::seconds(2);
    buffer.Push(early);
    buffer.Push(EventsBuffer::Event(1, [] {}));
    buffer.Push(EventsBuffer::Event(3, [] {}));
    EventsBuffer::Event out;
    while (buffer.Pop(out)) {
    }
    StatisticsBunch const& stats = buffer.GetStatistics();
    EXPECT_EQ(stats.Get("waiting_seconds").mCount, 3);
    EXPECT_EQ(stats.Get("waiting_seconds_event_1").mCount, 2);
    EXPECT_EQ(stats.Get("waiting_seconds_event_3").mCount, 1);
    EXPECT_GE(stats.Get("waiting_seconds_event_1").mMax, 2.0f);
    EXPECT_LT(stats.Get("waiting_seconds_event_3").mMax, 1.0f);

    std::ostringstream text;
    text << stats;
    std::string const table = text.str();
    auto const all = table.find("waiting_seconds ");
    auto const one = table.find("waiting_seconds_event_1");
    auto const three = table.find("waiting_seconds_event_3");
    auto const sum = table.find("SUM");
    ASSERT_NE(sum, std::string::npos);
    EXPECT_LT(all, one);
    EXPECT_LT(one, three);
    EXPECT_LT(three, sum);
}

TEST(EventsBuffer, ThreadsPushingAtOnceLoseNoEventAndShareNoId)
{
    EventsBuffer buffer;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&buffer] {
            for (int i = 0; i < 500; ++i)
                buffer.Push(EventsBuffer::Event(1, [] {}));
        });
    for (auto& thread : threads)
        thread.join();
    std::vector<bool> seen(2000, false);
    EventsBuffer::Event out;
    int count = 0;
    while (buffer.Pop(out)) {
        ASSERT_LT(out.mId, 2000u);
        EXPECT_FALSE(seen[out.mId]);
        seen[out.mId] = true;
        ++count;
    }
    EXPECT_EQ(count, 2000);
}

TEST(EventsBuffer, EventTextNamesIdKindAndStamp)
{
    EventsBuffer::Event event(7, [] {});
    event.mId = 5;
    std::ostringstream text;
    text << event;
    EXPECT_EQ(text.str().rfind("id:5 type:7 timestamp:", 0), 0u) << text.str();
    EXPECT_NE(text.str().find('+'), std::string::npos);
}

TEST(StatisticsBunch, MergingAddsCountsAndWeighsAverages)
{
    StatisticsBunch here;
    here.Add("t", 0.5f);
    here.Add("t", 4.0f);
    here.Add("t", 4.5f); // min 0.5, max 4.5, avg 3, count 3
    StatisticsBunch other;
    other.Add("t", 1.0f);
    other.Add("t", 2.0f); // min 1, max 2, avg 1.5, count 2
    other.Add("only_there", 7.0f);
    here.Add(other);
    StatisticsBunch::Series const t = here.Get("t");
    EXPECT_EQ(t.mCount, 5);
    EXPECT_FLOAT_EQ(t.mMin, 0.5f);
    EXPECT_FLOAT_EQ(t.mMax, 4.5f);
    EXPECT_FLOAT_EQ(t.mSum, 12.0f);
    EXPECT_FLOAT_EQ(t.mAverage, (3 * 3.0f + 2 * 1.5f) / 5);
    EXPECT_EQ(here.Get("only_there").mCount, 1);
    EXPECT_FLOAT_EQ(here.Get("only_there").mMin, 7.0f);
}

} // namespace
