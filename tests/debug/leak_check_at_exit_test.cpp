#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>

#include <chrono>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

pthread_key_t gSlowEndKey;

// Runs in every round of the ending thread's key destructors and, in the
// last, after the leak checker has let go of the thread: there it stands
// for a thread kept off the cores while it ends.
void end_slowly(void* round)
{
    auto const n = reinterpret_cast<std::intptr_t>(round);
    if (n < PTHREAD_DESTRUCTOR_ITERATIONS) {
        pthread_setspecific(gSlowEndKey, reinterpret_cast<void*>(n + 1));
        return;
    }
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
    }
}

} // namespace

// The child: a thread that failed to load a library (the C library keeps the
// error's record for the thread and frees it as the thread ends) has ended
// for Qt but is still ending when the test is over.
TEST(LeakCheckAtExit, DISABLED_AThreadStillEndingChild)
{
    ASSERT_EQ(pthread_key_create(&gSlowEndKey, end_slowly), 0);
    QThread* const thread = QThread::create([] {
        EXPECT_EQ(dlopen("/nonexistent/libvellora-missing.so", RTLD_NOW), nullptr);
        pthread_setspecific(gSlowEndKey, reinterpret_cast<void*>(std::intptr_t(1)));
    });
    thread->start();
    ASSERT_TRUE(thread->wait(60000));
    delete thread;
}

// The check at the end of a test program waits for such a thread: the
// record is freed, not reported as a leak of the test's.
TEST(LeakCheckAtExit, AThreadThatIsStillEndingIsNoLeak)
{
    if (!kLeakChecked)
        GTEST_SKIP() << "no leak checker in this build";
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=LeakCheckAtExit.DISABLED_AThreadStillEndingChild"});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(120000));
    QByteArray const output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(output.contains("LeakSanitizer")) << output.toStdString();
}
