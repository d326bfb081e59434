#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include <atomic>
#include <string>
#include <thread>

#include "parameters/owning_thread.h"

namespace {

std::atomic<int> gViolations{0};
std::string gWhere;

void count_violation(char const* where)
{
    gWhere = where;
    ++gViolations;
}

// Counts the failed checks while it lives, instead of stopping the program.
struct ViolationCounter
{
    ViolationCounter() : previous(owning_thread::SetViolationHandler(&count_violation))
    {
        gViolations = 0;
        gWhere.clear();
    }
    ~ViolationCounter() { owning_thread::SetViolationHandler(previous); }
    owning_thread::Handler previous;
};

TEST(OwningThread, ACallFromAnotherThreadIsCaughtAndOneFromTheOwnerIsNot)
{
    ViolationCounter counter;
    QObject object;
    EXPECT_TRUE(owning_thread::Check(&object, "Object::Own"));
    EXPECT_EQ(gViolations.load(), 0);

    bool fromOther = true;
    std::thread other([&] { fromOther = owning_thread::Check(&object, "Object::Foreign"); });
    other.join();
    EXPECT_FALSE(fromOther);
    EXPECT_EQ(gViolations.load(), 1);
    EXPECT_EQ(gWhere, "Object::Foreign");

    // An object moved to another thread belongs to it from then on.
    QThread worker;
    object.moveToThread(&worker);
    EXPECT_FALSE(owning_thread::Check(&object, "Object::AfterMove"));
    EXPECT_EQ(gViolations.load(), 2);
    object.moveToThread(QThread::currentThread());
}

} // namespace
