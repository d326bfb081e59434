#include <gtest/gtest.h>

#include <memory>

#include "parameters/owner_alive.h"

namespace {

struct Owner
{
    OwnerAlive<Owner> mAlive{this};
};

} // namespace

// A listener left behind by a destroyed owner must find it gone, whether the
// owner released its handle in its destructor or simply went away.
TEST(OwnerAlive, HandlesFindTheOwnerUntilItIsReleasedOrDestroyed)
{
    auto owner = std::make_unique<Owner>();
    OwnerAlive<Owner>::Handle const before = owner->mAlive.GetHandle();
    EXPECT_EQ(before.Get(), owner.get());
    OwnerAlive<Owner>::Handle const copy = before;
    owner->mAlive.Release();
    EXPECT_EQ(before.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(owner->mAlive.GetHandle().Get(), nullptr);

    auto second = std::make_unique<Owner>();
    OwnerAlive<Owner>::Handle const handle = second->mAlive.GetHandle();
    EXPECT_EQ(handle.Get(), second.get());
    second.reset();
    EXPECT_EQ(handle.Get(), nullptr);
}
