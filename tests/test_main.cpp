#include <QApplication>
#include <gtest/gtest.h>

#include "parameters/float_mode.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELLORA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VELLORA_LEAK_CHECK 1
#endif
#endif
#ifdef VELLORA_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Whether every thread but the calling one is at rest: none running or
// waiting for a core. A thread whose QThread::wait() has returned is still
// ending in the C library for a moment, with the last pointer to its
// per-thread buffers where the leak checker no longer looks.
bool other_threads_at_rest(QString const& self, int* count)
{
    QStringList const tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    *count = tasks.size();
    for (QString const& task : tasks) {
        if (task == self)
            continue;
        QFile stat("/proc/self/task/" + task + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue; // gone meanwhile
        QByteArray const line = stat.readAll();
        // "tid (name) S ...": the name may hold spaces and parentheses.
        int const end = line.lastIndexOf(')');
        if (end >= 0 && end + 2 < line.size() && line[end + 2] == 'R')
            return false;
    }
    return true;
}

// Until the other threads are at rest twice in a row with their number
// unchanged, at most a few seconds: an idle OpenMP team spins a little
// before it sleeps.
void wait_for_threads_at_rest()
{
    QString const self = QString::number(gettid());
    QElapsedTimer clock;
    clock.start();
    int last = -1;
    int quiet = 0;
    while (quiet < 2 && clock.elapsed() < 5000) {
        int count = 0;
        bool const rest = other_threads_at_rest(self, &count);
        quiet = rest && count == last ? quiet + 1 : 0;
        last = count;
        if (quiet < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no application object.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    enable_flush_to_zero();
    QApplication app(argc, argv);
    int const result = RUN_ALL_TESTS();
#ifdef VELLORA_LEAK_CHECK
    // Checked here, once every thread is at rest: at exit Qt's threads end
    // while the checker stops them, and its tracer now and then crashes on one.
    // Everything a test made is gone by now; what the application still holds
    // is reachable and not a leak.
    wait_for_threads_at_rest();
    __lsan_do_leak_check();
#endif
    return result;
}
