#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "parameters/delayed_events.h"

namespace {

// Counts how many copies of a function object are alive.
struct Tracked
{
    explicit Tracked(std::shared_ptr<int> alive)
        : mAlive(std::move(alive))
    {
        ++*mAlive;
    }
    Tracked(Tracked const& other)
        : mAlive(other.mAlive)
    {
        ++*mAlive;
    }
    ~Tracked() { --*mAlive; }
    std::shared_ptr<int> mAlive;
};

TEST(DelayedEvents, MutexNames)
{
    EXPECT_EQ(DelayedEvents("mBeforeMainLoopEvents").MutexName(), "DelayedEvents_mBeforeMainLoopEvents_mutex");
    EXPECT_EQ(DelayedEvents("").MutexName(), "DelayedEvents__mutex");
    EXPECT_EQ(DelayedEvent("").MutexName(), "DelayedEvent__mutex");
    EXPECT_EQ(DelayedEvent("splash").MutexName(), "DelayedEvent_splash_mutex");
}

// Where an Add comes from and with which flag, and when its function runs.
TEST(DelayedEvents, RunNowAndNextPassTable)
{
    enum class From { Idle, InsidePass, OtherThreadDuringPass };
    enum class Runs { AtOnce, FirstPass, SecondPass };
    struct Row
    {
        char const* what;
        From from;
        bool runNow;
        Runs runs;
    };
    Row const rows[] = {
        {"idle, queued", From::Idle, false, Runs::FirstPass},
        {"idle, run now waits for the pass", From::Idle, true, Runs::FirstPass},
        {"inside the pass, run now", From::InsidePass, true, Runs::AtOnce},
        {"inside the pass, queued for the next one", From::InsidePass, false, Runs::SecondPass},
        // Running at once there would run it beside the owner's pass.
        {"run now from another thread during a pass waits for the next pass", From::OtherThreadDuringPass, true,
         Runs::SecondPass},
        {"queued from another thread during a pass", From::OtherThreadDuringPass, false, Runs::SecondPass},
    };
    for (Row const& r : rows) {
        DelayedEvents queue("q");
        std::vector<std::string> log;
        std::atomic<std::thread::id> ranOn{};
        auto f = [&] {
            log.push_back("f");
            ranOn = std::this_thread::get_id();
        };
        switch (r.from) {
        case From::Idle:
            queue.Add(f, r.runNow);
            break;
        case From::InsidePass:
            queue.Add([&] {
                log.push_back("before add");
                queue.Add(f, r.runNow);
                log.push_back("after add");
            }, false);
            break;
        case From::OtherThreadDuringPass:
            queue.Add([&] {
                log.push_back("before add");
                std::thread([&] { queue.Add(f, r.runNow); }).join();
                log.push_back("after add");
            }, false);
            break;
        }
        log.push_back("pass 1");
        queue.Process();
        log.push_back("pass 2");
        queue.Process();
        log.push_back("pass 3");
        queue.Process();

        std::vector<std::string> expected;
        if (r.from == From::Idle)
            expected = {"pass 1", "f", "pass 2", "pass 3"};
        else if (r.runs == Runs::AtOnce)
            expected = {"pass 1", "before add", "f", "after add", "pass 2", "pass 3"};
        else
            expected = {"pass 1", "before add", "after add", "pass 2", "f", "pass 3"};
        EXPECT_EQ(log, expected) << r.what;
        EXPECT_EQ(ranOn.load(), std::this_thread::get_id()) << r.what;
        EXPECT_FALSE(queue.mProcessing) << r.what;
    }
}

TEST(DelayedEvents, FunctionsRunInTheOrderAdded)
{
    DelayedEvents queue("");
    std::vector<int> log;
    for (int i = 0; i < 3; ++i)
        queue.Add([&log, i] { log.push_back(i); }, false);
    EXPECT_TRUE(log.empty());
    bool processingSeen = false;
    queue.Add([&] { processingSeen = queue.mProcessing; }, false);
    queue.Process();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(processingSeen);
    EXPECT_FALSE(queue.mProcessing);
    queue.Process();
    EXPECT_EQ(log.size(), 3u);
}

TEST(DelayedEvents, AThrowingFunctionIsRemovedAndTheRestWait)
{
    DelayedEvents queue("");
    std::vector<std::string> log;
    queue.Add([&] { log.push_back("a"); }, false);
    queue.Add([&] {
        log.push_back("throws");
        queue.Add([&] { log.push_back("added meanwhile"); }, false);
        throw std::runtime_error("broken");
    }, false);
    queue.Add([&] { log.push_back("c"); }, false);
    EXPECT_THROW(queue.Process(), std::runtime_error);
    EXPECT_FALSE(queue.mProcessing);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "throws"}));
    queue.Process();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "throws", "c", "added meanwhile"}));

    // An empty function throws when its turn comes, and is gone after.
    queue.Add(std::function<void ()>(), false);
    queue.Add([&] { log.push_back("d"); }, false);
    EXPECT_THROW(queue.Process(), std::bad_function_call);
    queue.Process();
    EXPECT_EQ(log.back(), "d");
}

TEST(DelayedEvents, DestructionRunsNothing)
{
    auto alive = std::make_shared<int>(0);
    int runs = 0;
    {
        DelayedEvents queue("");
        Tracked t(alive);
        queue.Add([t, &runs] { ++runs; }, false);
        queue.Add([t, &runs] { ++runs; }, true);
        EXPECT_EQ(*alive, 3);
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(*alive, 0);

    {
        DelayedEvent event("");
        Tracked t(alive);
        event.Set([t, &runs] { ++runs; });
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(*alive, 0);
}

TEST(DelayedEvent, OnlyTheLastSetRunsOnce)
{
    DelayedEvent event("");
    std::vector<std::string> log;
    EXPECT_FALSE(event.mPending);
    event.Process();
    event.Set([&] { log.push_back("f"); });
    event.Set([&] { log.push_back("g"); });
    EXPECT_TRUE(event.mPending);
    event.Process();
    event.Process();
    EXPECT_EQ(log, std::vector<std::string>{"g"});
    EXPECT_FALSE(event.mPending);

    // Set from inside the running function runs at once.
    event.Set([&] {
        log.push_back("outer");
        event.Set([&] { log.push_back("h"); });
        log.push_back("outer end");
        EXPECT_TRUE(event.mProcessing);
    });
    event.Process();
    EXPECT_EQ(log, (std::vector<std::string>{"g", "outer", "h", "outer end"}));
    EXPECT_FALSE(event.mPending);
    EXPECT_FALSE(event.mProcessing);

    // A throwing function still clears both flags.
    event.Set([] { throw std::runtime_error("no"); });
    EXPECT_THROW(event.Process(), std::runtime_error);
    EXPECT_FALSE(event.mPending);
    EXPECT_FALSE(event.mProcessing);
}

TEST(DelayedEvent, SetFromAnotherThreadDuringProcessWaitsForTheNextProcess)
{
    DelayedEvent event("");
    std::vector<std::string> log;
    event.Set([&] {
        log.push_back("first");
        std::thread([&] { event.Set([&] { log.push_back("second"); }); }).join();
        log.push_back("first end");
    });
    event.Process();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first end"}));
    EXPECT_TRUE(event.mPending);
    event.Process();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first end", "second"}));
    EXPECT_FALSE(event.mPending);
}

} // namespace
