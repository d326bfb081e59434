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
    // Checked here, with every thread at rest: at exit Qt's threads end while
    // the checker stops them, and its tracer now and then crashes on one.
    // Everything a test made is gone by now; what the application still holds
    // is reachable and not a leak.
    __lsan_do_leak_check();
#endif
    return result;
}
