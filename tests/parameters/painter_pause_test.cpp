#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>

#include "parameters/exec_in_thread.h"
#include "parameters/painter_hooks.h"
#include "parameters/painter_keep_state.h"
#include "parameters/painter_pause_control.h"
#include "parameters/painter_pause_guard.h"
#include "test_support.h"

namespace {

// Runs function on thread and waits until it has run there.
void run_on(QThread* thread, std::function<void ()> const& function)
{
    QSemaphore done;
    exec_in_thread(thread, [&] {
        function();
        done.release();
    }, true, "");
    done.acquire();
}

// A painter reduced to the hooks, with a timed main loop on its own thread.
// Each pass takes a little time, so that a pause has a pass to wait for.
class FakePainter : public PainterHooks
{
public:
    // With a timer the loop ticks every interval_ms; without one nothing ticks.
    explicit FakePainter(bool withTimer, int interval_ms = 2)
    {
        mThread.start();
        if (withTimer) {
            run_on(&mThread, [this, interval_ms] {
                mpTimer = new QTimer;
                mpTimer->setInterval(interval_ms);
                QObject::connect(mpTimer, &QTimer::timeout, [this] { Tick(); });
                mControl.SetTimer(mpTimer);
                mControl.StartTimer();
            });
        }
    }

    ~FakePainter() override
    {
        run_on(&mThread, [this] {
            mControl.SetTimer(nullptr);
            delete mpTimer;
        });
        mThread.quit();
        mThread.wait();
    }

    QThread* thread() const override { return const_cast<QThread*>(&mThread); }

    void Pause() override
    {
        ++mPauseCalls;
        mControl.Pause(&mThread);
    }

    void Resume() override
    {
        ++mResumeCalls;
        mControl.Resume(&mThread);
    }

    std::atomic<bool>* DrawingEnabledFlag() override { return mHasToolManager ? &mCanDraw : nullptr; }

    bool RecordsNewActions() const override { return mNewActionsDisabled == 0; }

    void CreateNewActions(bool enable) override
    {
        if (enable)
            mNewActionsDisabled = mNewActionsDisabled > 0 ? mNewActionsDisabled - 1 : 0;
        else
            ++mNewActionsDisabled;
    }

    bool IsStrokeRepaintEnabled() const override { return mStrokeRepaintDisabled == 0; }

    void SetStrokeRepaintEnabled(bool enable) override { mStrokeRepaintDisabled += enable ? -1 : 1; }

    // The painter's Exec.
    void Exec(std::function<void ()> const& function) { exec_in_thread_keepstate(this, &mThread, function, ""); }

    void Tick()
    {
        ++mTicks;
        if (mControl.TickPaused()) {
            ++mAcknowledged;
            return;
        }
        mInPass = true;
        QThread::msleep(3);
        ++mPasses;
        mInPass = false;
    }

    QThread mThread;
    QTimer* mpTimer = nullptr;
    PainterPauseControl mControl;

    std::atomic<int> mTicks{0};
    std::atomic<int> mPasses{0};
    std::atomic<bool> mInPass{false};
    std::atomic<int> mAcknowledged{0};
    std::atomic<int> mPauseCalls{0};
    std::atomic<int> mResumeCalls{0};

    bool mHasToolManager = true;
    std::atomic<bool> mCanDraw{true};
    std::atomic<int> mNewActionsDisabled{0};
    std::atomic<int> mStrokeRepaintDisabled{0};
};

// Whether the main loop makes no pass for a while.
bool loop_stays_still(FakePainter const& painter, int ms = 40)
{
    int const before = painter.mPasses;
    QThread::msleep(ms);
    return painter.mPasses == before;
}

bool loop_runs(FakePainter const& painter)
{
    int const before = painter.mPasses;
    return process_events_until([&] { return painter.mPasses > before + 2; });
}

TEST(PainterPauseGuard, BlocksUntilTheTickAcknowledgesAndRestoresDrawing)
{
    FakePainter painter(true);
    ASSERT_TRUE(loop_runs(painter));
    for (bool canDraw : {true, false}) {
        painter.mCanDraw = canDraw;
        int const ticks = painter.mTicks;
        int const acknowledged = painter.mAcknowledged;
        {
            PainterPauseGuard guard(&painter);
            // The constructor returned only after a tick stopped the loop
            // between two passes.
            EXPECT_GT(painter.mTicks, ticks);
            EXPECT_FALSE(painter.mInPass);
            EXPECT_TRUE(process_events_until([&] { return painter.mAcknowledged > acknowledged; }));
            EXPECT_FALSE(painter.mCanDraw);
            EXPECT_TRUE(loop_stays_still(painter));
            EXPECT_EQ(painter.mControl.Count(), 1);
        }
        EXPECT_EQ(painter.mCanDraw, canDraw);
        EXPECT_EQ(painter.mControl.Count(), 0);
        EXPECT_TRUE(loop_runs(painter));
    }
}

TEST(PainterPauseGuard, NestedGuardsResumeOnlyAfterTheOuterOne)
{
    FakePainter painter(true);
    ASSERT_TRUE(loop_runs(painter));
    {
        PainterPauseGuard outer(&painter);
        {
            PainterPauseGuard inner(&painter);
            EXPECT_EQ(painter.mControl.Count(), 2);
            EXPECT_FALSE(painter.mCanDraw);
        }
        // The inner resume restarts the timer; the next tick stops it again
        // without a pass.
        EXPECT_FALSE(painter.mCanDraw);
        EXPECT_TRUE(loop_stays_still(painter, 60));
        EXPECT_EQ(painter.mControl.Count(), 1);
    }
    EXPECT_TRUE(painter.mCanDraw);
    EXPECT_TRUE(loop_runs(painter));
    EXPECT_EQ(painter.mPauseCalls, 2);
    EXPECT_EQ(painter.mResumeCalls, 2);
}

TEST(PainterPauseGuard, AnUnmatchedResumeDoesNotSwallowTheNextPause)
{
    FakePainter painter(true);
    painter.Resume();
    EXPECT_EQ(painter.mControl.Count(), 0);
    ASSERT_TRUE(loop_runs(painter));
    {
        PainterPauseGuard guard(&painter);
        EXPECT_TRUE(loop_stays_still(painter));
    }
    EXPECT_TRUE(loop_runs(painter));
}

TEST(PainterPauseGuard, OnThePainterThreadItDoesNothing)
{
    FakePainter painter(true);
    painter.mCanDraw = true;
    run_on(painter.thread(), [&] {
        PainterPauseGuard guard(&painter);
        EXPECT_TRUE(painter.mCanDraw);
    });
    EXPECT_EQ(painter.mPauseCalls, 0);
    EXPECT_EQ(painter.mResumeCalls, 0);
    EXPECT_TRUE(loop_runs(painter));

    // Without a tool manager only the pause happens.
    painter.mHasToolManager = false;
    {
        PainterPauseGuard guard(&painter);
        EXPECT_TRUE(loop_stays_still(painter));
    }
    EXPECT_EQ(painter.mPauseCalls, 1);
    EXPECT_TRUE(painter.mCanDraw);
}

// Without a running timer no tick would ever answer a waiting pause, which
// would hang the user interface: the pause only counts. A watchdog frees a
// pause that hangs all the same, so the test fails instead of hanging.
TEST(PainterPauseGuard, PauseWithoutARunningTimerReturnsAtOnce)
{
    struct Row
    {
        char const* what;
        std::function<void (FakePainter&)> prepare;
    };
    Row const rows[] = {
        {"no timer", [](FakePainter&) {}},
        {"timer stopped", [](FakePainter& p) {
             run_on(p.thread(), [&p] {
                 p.mpTimer = new QTimer;
                 p.mControl.SetTimer(p.mpTimer);
             });
         }},
        {"timer deleted", [](FakePainter& p) {
             run_on(p.thread(), [&p] {
                 p.mpTimer = new QTimer;
                 QObject::connect(p.mpTimer, &QTimer::timeout, [&p] { p.Tick(); });
                 p.mControl.SetTimer(p.mpTimer);
                 p.mControl.StartTimer();
                 delete p.mpTimer;
                 p.mpTimer = nullptr;
             });
         }},
    };
    for (Row const& r : rows) {
        FakePainter painter(false);
        r.prepare(painter);
        auto paused = std::async(std::launch::async, [&] {
            PainterPauseGuard guard(&painter);
            EXPECT_FALSE(painter.mCanDraw) << r.what;
        });
        if (paused.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
            ADD_FAILURE() << r.what << ": the pause hangs";
            run_on(painter.thread(), [&] { painter.mControl.SetTimer(nullptr); });
        }
        paused.get();
        EXPECT_EQ(painter.mControl.Count(), 0) << r.what;
        EXPECT_TRUE(painter.mCanDraw) << r.what;
    }
}

TEST(PainterPauseGuard, WorkPostedWhilePausedStillRuns)
{
    FakePainter painter(true);
    std::atomic<bool> ran{false};
    {
        PainterPauseGuard guard(&painter);
        painter.Exec([&] { ran = true; });
        EXPECT_TRUE(process_events_until([&] { return ran.load(); }));
        EXPECT_TRUE(loop_stays_still(painter));
    }
}

TEST(PainterKeepState, ExecRunsAtOnceOnThePainterThreadAndPostsFromElsewhere)
{
    FakePainter painter(false);
    run_on(painter.thread(), [&] {
        bool ran = false;
        painter.Exec([&] { ran = true; });
        EXPECT_TRUE(ran);
    });

    QSemaphore hold;
    std::atomic<QThread*> ranOn{nullptr};
    painter.Exec([&] { hold.acquire(); });
    painter.Exec([&] { ranOn = QThread::currentThread(); });
    EXPECT_EQ(ranOn.load(), nullptr); // returned without waiting
    hold.release();
    ASSERT_TRUE(process_events_until([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), painter.thread());
}

// Work posted while undo recording or stroke repaint was off runs with it
// off, even if it was switched back on before the work ran.
TEST(PainterKeepState, PostedWorkRunsInTheStateOfItsPosting)
{
    struct Row
    {
        bool actionsOff;
        bool repaintOff;
    };
    Row const rows[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (Row const& r : rows) {
        FakePainter painter(false);
        QSemaphore hold;
        painter.Exec([&] { hold.acquire(); }); // keeps the posted work waiting

        if (r.actionsOff)
            painter.CreateNewActions(false);
        if (r.repaintOff)
            painter.SetStrokeRepaintEnabled(false);
        std::atomic<bool> recorded{true}, repainted{true}, ran{false};
        painter.Exec([&] {
            recorded = painter.RecordsNewActions();
            repainted = painter.IsStrokeRepaintEnabled();
            ran = true;
        });
        if (r.actionsOff)
            painter.CreateNewActions(true);
        if (r.repaintOff)
            painter.SetStrokeRepaintEnabled(true);
        hold.release();
        ASSERT_TRUE(process_events_until([&] { return ran.load(); }));
        EXPECT_EQ(recorded, !r.actionsOff);
        EXPECT_EQ(repainted, !r.repaintOff);
        run_on(painter.thread(), [] {}); // the wrapper has ended
        EXPECT_EQ(painter.mNewActionsDisabled, 0);
        EXPECT_EQ(painter.mStrokeRepaintDisabled, 0);
    }
}

TEST(PainterKeepState, ThrowingWorkStillRestoresTheCounts)
{
    FakePainter painter(false);
    painter.CreateNewActions(false);
    painter.SetStrokeRepaintEnabled(false);
    PainterKeepStateCall const call(&painter, [&] {
        EXPECT_EQ(painter.mNewActionsDisabled, 2);
        EXPECT_EQ(painter.mStrokeRepaintDisabled, 2);
        throw std::runtime_error("broken");
    });
    bool thrown = false;
    run_on(painter.thread(), [&] {
        try {
            call();
        } catch (std::runtime_error const&) {
            thrown = true;
        }
    });
    EXPECT_TRUE(thrown);
    EXPECT_EQ(painter.mNewActionsDisabled, 1);
    EXPECT_EQ(painter.mStrokeRepaintDisabled, 1);

    PainterKeepStateCall const empty(&painter, std::function<void ()>());
    EXPECT_THROW(empty(), std::bad_function_call);
    EXPECT_EQ(painter.mNewActionsDisabled, 1);

    // Without a painter both flags count as on and nothing is touched.
    PainterKeepState none(nullptr);
    EXPECT_TRUE(none.mRecordsNewActions);
    EXPECT_TRUE(none.mStrokeRepaintEnabled);
    none.Enter();
    none.Leave();
}

TEST(PainterKeepState, PostingWhileEverythingIsOnChangesNoCount)
{
    FakePainter painter(false);
    std::atomic<int> disabledDuring{-1};
    painter.Exec([&] { disabledDuring = painter.mStrokeRepaintDisabled.load(); });
    ASSERT_TRUE(process_events_until([&] { return disabledDuring.load() != -1; }));
    EXPECT_EQ(disabledDuring, 0);
    EXPECT_EQ(painter.mStrokeRepaintDisabled, 0);
    EXPECT_EQ(painter.mNewActionsDisabled, 0);
}

} // namespace
