#pragma once

#include <QtGlobal>
#include <functional>

// Runs its function once when the scope is left, by normal exit, return or
// exception; it cannot be cancelled. Named guards derive from it: their
// constructor does the first half of a pair of actions and hands the second
// half to this base.
//
// The function runs inside a destructor, possibly while an exception is
// already on its way out, so it must not throw.
class ScopedGuard
{
public:
    explicit ScopedGuard(std::function<void ()> function)
        : mFunction(std::move(function))
    {
        Q_ASSERT(mFunction);
    }

    ~ScopedGuard()
    {
        if (mFunction)
            mFunction();
    }

    ScopedGuard(ScopedGuard const&) = delete;
    ScopedGuard& operator=(ScopedGuard const&) = delete;

private:
    std::function<void ()> mFunction;
};
