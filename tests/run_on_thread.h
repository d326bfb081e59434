#pragma once

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

#include "parameters/exec_in_thread.h"

// Runs the function on the thread and returns once it ended, rethrowing what
// it threw; this thread's events keep going meanwhile, so a function that
// waits on the GUI thread cannot dead-lock the test.
inline void run_on_thread(QThread* thread, std::function<void()> const& function)
{
    std::atomic<bool> done{false};
    std::exception_ptr error;
    exec_in_thread(thread, [&] {
        try {
            function();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    }, false, "");
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (error)
        std::rethrow_exception(error);
}
