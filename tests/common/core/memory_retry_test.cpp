#include "common/core/memory_retry.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

TEST(RetryOnBadAlloc, RetriesWhileMemoryIsFreed)
{
    struct Case
    {
        int failures;  // allocations that fail before one succeeds
        int freeable;  // free-memory steps that free something
        bool completed;
        int attempts;
    };
    Case const cases[] = {
        {0, 0, true, 1},
        {2, 5, true, 3},
        {3, 1, false, 2},
        {1, 0, false, 1},
    };
    for (Case const& c : cases) {
        int attempts = 0;
        int freed = 0;
        bool const done = retry_on_bad_alloc(
            [&] {
                if (attempts++ < c.failures)
                    throw std::bad_alloc();
            },
            [&] { return freed++ < c.freeable; });
        EXPECT_EQ(done, c.completed) << c.failures << " " << c.freeable;
        EXPECT_EQ(attempts, c.attempts) << c.failures << " " << c.freeable;
    }
}

TEST(RetryOnBadAlloc, OtherErrorsPassThrough)
{
    EXPECT_THROW(retry_on_bad_alloc([] { throw std::runtime_error("x"); }, [] { return true; }), std::runtime_error);
}

} // namespace
