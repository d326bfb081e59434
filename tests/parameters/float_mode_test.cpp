#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "parameters/float_mode.h"

namespace {

// A denormal input that survives only when the modes are off.
volatile float gTiny = 1e-39f;

TEST(FloatMode, DenormalsFlushToZeroOnCallingThread)
{
    enable_flush_to_zero();
    EXPECT_TRUE(is_flush_to_zero_enabled());
    float const halved = gTiny * 0.5f;
    EXPECT_EQ(halved, 0.0f);
}

TEST(FloatMode, WorkerThreadsHaveTheModeAfterStartHelper)
{
    std::atomic<bool> stdThreadOn{false};
    std::thread t([&] {
        enable_flush_to_zero();
        stdThreadOn = is_flush_to_zero_enabled();
    });
    t.join();
    EXPECT_TRUE(stdThreadOn);

    std::atomic<bool> qtThreadOn{false};
    QThread* q = QThread::create([&] {
        enable_flush_to_zero();
        qtThreadOn = is_flush_to_zero_enabled();
    });
    q->start();
    q->wait();
    delete q;
    EXPECT_TRUE(qtThreadOn);
}

TEST(FloatMode, OpenMPWorkersAllHaveTheMode)
{
    enable_flush_to_zero_in_openmp_workers();
#ifdef _OPENMP
    int const n = omp_get_max_threads();
    std::vector<int> on(n, 0);
#pragma omp parallel num_threads(n)
    on[omp_get_thread_num()] = is_flush_to_zero_enabled() ? 1 : 0;
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(on[i], 1) << "worker " << i;
#else
    EXPECT_TRUE(is_flush_to_zero_enabled());
#endif
}

} // namespace
