#include "fluid/fluid_step_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A waiter on its own thread; whether it has returned, with the deadline
// only a guard against a waiter that never returns.
struct Waiter
{
    std::atomic<bool> returned{false};
    std::future<void> done;

    explicit Waiter(std::chrono::milliseconds longest)
        : done(std::async(std::launch::async, [this, longest] {
              FluidStepGate::WaitWhileStepping(longest);
              returned = true;
          }))
    {
    }
    bool Returns() { return done.wait_for(20s) == std::future_status::ready; }
};

} // namespace

TEST(FluidStepGate, WorkHoldsOffWhileAStepRunsAndMovesOnOnceItEndsOrHasRunLong)
{
    ASSERT_FALSE(FluidStepGate::IsStepping());
    {
        // No step: nothing to wait for, however long the wait may be.
        Waiter waiter(1h);
        EXPECT_TRUE(waiter.Returns());
    }
    {
        // A step (nested in another, as a step inside a step's scope is):
        // the work waits for the outermost one to end.
        std::optional<FluidStepGate::Step> outer(std::in_place);
        std::optional<FluidStepGate::Step> inner(std::in_place);
        EXPECT_TRUE(FluidStepGate::IsStepping());
        Waiter waiter(1h);
        EXPECT_EQ(waiter.done.wait_for(100ms), std::future_status::timeout);
        inner.reset();
        EXPECT_EQ(waiter.done.wait_for(100ms), std::future_status::timeout) << "returned while the outer step ran";
        EXPECT_FALSE(waiter.returned);
        outer.reset();
        EXPECT_TRUE(waiter.Returns());
        EXPECT_FALSE(FluidStepGate::IsStepping());
    }
    {
        // A step that has run longer than the work's wait lets it through
        // while it goes on: long steps never starve it.
        FluidStepGate::Step const step;
        Waiter first(50ms);
        EXPECT_TRUE(first.Returns());
        Waiter later(50ms);
        EXPECT_TRUE(later.Returns()) << "a later waiter counts from the step's start, not its own";
        EXPECT_TRUE(FluidStepGate::IsStepping());
    }
    EXPECT_FALSE(FluidStepGate::IsStepping());
}

TEST(FluidStepGate, StepsOnSeveralThreadsKeepTheGateShutUntilTheLastEnds)
{
    std::promise<void> endFirst;
    std::promise<void> firstBegun;
    std::thread first([&] {
        FluidStepGate::Step const step;
        firstBegun.set_value();
        endFirst.get_future().wait();
    });
    firstBegun.get_future().wait();
    std::optional<FluidStepGate::Step> second(std::in_place);
    Waiter waiter(1h);
    endFirst.set_value();
    first.join();
    EXPECT_EQ(waiter.done.wait_for(100ms), std::future_status::timeout) << "returned while a step still ran";
    second.reset();
    EXPECT_TRUE(waiter.Returns());
}

// A thread waiting for the work that holds off (inside a step of its own,
// as a commit can be) lets every waiter through at once, those already
// waiting and those to come, for as long as it waits; then the gate holds
// again.
TEST(FluidStepGate, AHurryLetsHeldOffWorkThroughWhileItLasts)
{
    std::optional<FluidStepGate::Step> step(std::in_place);
    // Each waiter returns at the latest when the step ends, below.
    std::optional<Waiter> before, during, after;
    before.emplace(1h);
    EXPECT_EQ(before->done.wait_for(100ms), std::future_status::timeout);
    {
        FluidStepGate::Hurry const hurry;
        EXPECT_EQ(before->done.wait_for(5s), std::future_status::ready) << "a waiter that was waiting stayed held";
        during.emplace(1h);
        EXPECT_EQ(during->done.wait_for(5s), std::future_status::ready) << "a waiter that came during the hurry was held";
        EXPECT_TRUE(FluidStepGate::IsStepping());
    }
    after.emplace(1h);
    EXPECT_EQ(after->done.wait_for(100ms), std::future_status::timeout) << "the gate stayed open after the hurry";
    step.reset();
    EXPECT_TRUE(after->Returns());
}
