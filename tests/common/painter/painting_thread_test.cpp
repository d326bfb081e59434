#include "common/painter/painting_thread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "common/painter/images/palette.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/layer_manager_host.h"
#include "common/painter/tools/painter_interface.h"
#include "test_support.h"

namespace {

// The painter as the repaint threads see it: an artwork flag, a layer stack
// and the main-loop lock.
class ThreadTestPainter : public PainterInterface, public LayerManagerHost
{
public:
    ThreadTestPainter()
        : mCanvas("", 8, 6)
        , mLayers(this)
    {
    }

    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return nullptr; }
    void PushToEventsBuffer(EventsBuffer::Event const&) override {}
    bool IsArtworkInitialized() const override { return mArtwork; }
    LayerManager* GetLayerManager() override { return &mLayers; }
    Canvas* GetCanvas() override { return &mCanvas; }
    QMutex* GetMainLoopMutex() override { return &mMainLoop; }
    void Exec(std::function<void()> const& function, char const*) override { function(); }

    bool mArtwork = true;
    Palette mPalette;
    Canvas mCanvas;
    LayerManager mLayers;
    QMutex mMainLoop{QMutex::Recursive};
};

// A pass of a few steps, each waiting until the test lets it go on; a
// restart or stop request between steps cuts the pass short.
class GatedThread : public PaintingThread
{
public:
    using Pass = std::tuple<bool, bool, bool>;

    explicit GatedThread(PainterInterface* painter)
        : PaintingThread(painter)
    {
        connect(this, &PaintingThread::RepaintFinished, this,
                [this](bool f, bool c, bool cut) {
                    std::lock_guard<std::mutex> lock(mGate);
                    mPasses.emplace_back(f, c, cut);
                    mChanged.notify_all();
                },
                Qt::DirectConnection);
    }

    ~GatedThread() override
    {
        Open();
        WaitForStop();
    }

    void run() override
    {
        for (;;) {
            bool finalPass;
            {
                QMutexLocker lock(&mMutex);
                finalPass = mFinalPass;
                emit RepaintStarted();
            }
            {
                std::lock_guard<std::mutex> lock(mGate);
                ++mStarted;
                mChanged.notify_all();
            }
            bool cut = false;
            for (int step = 0; step < 3 && !cut; ++step) {
                std::unique_lock<std::mutex> lock(mGate);
                mChanged.wait(lock, [this] { return mOpen; });
                cut = mRestartRequested || mStopRequested;
            }
            QMutexLocker lock(&mMutex);
            emit RepaintFinished(finalPass, mCallerFlag, cut);
            if (!ShouldRepaintAgain())
                return;
        }
    }

    void Open()
    {
        std::lock_guard<std::mutex> lock(mGate);
        mOpen = true;
        mChanged.notify_all();
    }

    void WaitStarted(int n)
    {
        std::unique_lock<std::mutex> lock(mGate);
        mChanged.wait(lock, [&] { return mStarted >= n; });
    }

    std::vector<Pass> Passes()
    {
        std::lock_guard<std::mutex> lock(mGate);
        return mPasses;
    }

    std::mutex mGate;
    std::condition_variable mChanged;
    bool mOpen = false;
    int mStarted = 0;
    std::vector<Pass> mPasses;
};

TEST(PaintingThread, OneRequestOnAnIdleThreadGivesOneFinalPass)
{
    ThreadTestPainter painter;
    GatedThread thread(&painter);
    thread.Open();
    thread.RequestRepaint(true, 5, false);
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(thread.Passes(), (std::vector<GatedThread::Pass>{{true, false, false}}));
    EXPECT_FALSE(thread.IsWorking());
    // The next request starts a new run.
    thread.RequestRepaint(true, 5, true);
    ASSERT_TRUE(process_events_until([&] { return thread.Passes().size() == 2 && !thread.IsWorking(); }, 10000));
    EXPECT_EQ(thread.Passes().back(), GatedThread::Pass(true, true, false));
}

TEST(PaintingThread, ARequestDuringAFinalPassCutsItShortThenInterimThenFinal)
{
    ThreadTestPainter painter;
    GatedThread thread(&painter);
    thread.RequestRepaint(true, 1, true);
    thread.WaitStarted(1);
    thread.RequestRepaint(true, 2, false);
    thread.Open();
    ASSERT_TRUE(process_events_until([&] { return !thread.IsWorking(); }, 10000));
    ASSERT_TRUE(thread.wait(10000));
    // The caller flag handed back is the latest request's.
    EXPECT_EQ(thread.Passes(), (std::vector<GatedThread::Pass>{{true, false, true}, {false, false, false},
                                                                {true, false, false}}));
    EXPECT_EQ(thread.mLayerId.load(), 2);
}

TEST(PaintingThread, RequestsAreDroppedWhileBlockedOrBeforeTheArtwork)
{
    ThreadTestPainter painter;
    GatedThread thread(&painter);
    thread.Open();
    painter.mArtwork = false;
    thread.RequestRepaint(true, 3, false);
    EXPECT_FALSE(thread.IsWorking());
    painter.mArtwork = true;
    thread.BlockProcessing(false);
    thread.RequestRepaint(true, 3, false);
    EXPECT_FALSE(thread.IsWorking());
    EXPECT_EQ(thread.mLayerId.load(), 0);
    thread.BlockProcessing(true);
    EXPECT_TRUE(thread.Passes().empty());
    // A stop asked of an idle thread waits for the next start, which clears it.
    thread.WaitForStop();
    EXPECT_TRUE(thread.mStopRequested.load());
    thread.StartProcessing();
    EXPECT_FALSE(thread.mStopRequested.load());
    ASSERT_TRUE(thread.wait(10000));
}

TEST(PaintingThread, ShouldRepaintAgainTable)
{
    ThreadTestPainter painter;
    PaintingThread thread(&painter);
    struct Case
    {
        bool restart, finalPass, stop, again, finalAfter;
    } const cases[] = {
        {false, false, false, true, true}, {false, false, true, false, true}, {false, true, false, false, true},
        {true, false, false, true, false}, {true, true, false, true, true},   {true, true, true, false, true},
    };
    for (Case const& c : cases) {
        thread.mRestartRequested = c.restart;
        thread.mFinalPass = c.finalPass;
        thread.mStopRequested = c.stop;
        EXPECT_EQ(thread.ShouldRepaintAgain(), c.again) << c.restart << c.finalPass << c.stop;
        EXPECT_EQ(thread.mFinalPass.load(), c.finalAfter);
        EXPECT_FALSE(thread.mRestartRequested.load());
        EXPECT_FALSE(thread.mStopRequested.load());
    }
}

TEST(PaintingThread, TenTimerRestartsGiveOneTimeoutASecondAfterTheLast)
{
    ThreadTestPainter painter;
    GatedThread thread(&painter);
    thread.Open();
    int timeouts = 0;
    QElapsedTimer clock;
    qint64 fired = -1;
    QObject::connect(&thread.mProcessingTimer, &QTimer::timeout, [&] {
        ++timeouts;
        fired = clock.elapsed();
    });
    clock.start();
    qint64 last = 0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(process_events_until([&] { return clock.elapsed() >= i * 60; }));
        last = clock.elapsed();
        thread.RestartProcessingTimer();
        EXPECT_TRUE(thread.IsProcessingTimerPending());
    }
    ASSERT_TRUE(process_events_until([&] { return timeouts > 0; }, 20000));
    EXPECT_GE(fired - last, 1000) << "a second after the last call, not the first";
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(thread.IsProcessingTimerPending());
    // The timeout resumed the work: one final pass.
    ASSERT_TRUE(process_events_until([&] { return !thread.IsWorking() && !thread.Passes().empty(); }, 10000));
    EXPECT_EQ(timeouts, 1);
}

TEST(PaintingThread, RefreshLayerCompositesUnderTheMainLoopLock)
{
    ThreadTestPainter painter;
    PaintingThread thread(&painter);
    LayerBitmap* const layer = painter.mLayers.CreateNewLayerBitmap(ColorA8(0, 0, 0, 0));
    painter.mLayers.AddLayer(layer, 0);
    layer->mpImage->Fill(ColorA8(0, 0, 255, 255));
    bool heldElsewhere = false;
    int composites = 0;
    painter.mCanvas.GetImage()->AddUpdatedCallback(
        CALLBACKS_ANY_THREAD,
        [&](BoundingBox<int> const) {
            ++composites;
            // Another thread cannot take the lock while the layer composites.
            heldElsewhere = !std::async(std::launch::async, [&] {
                                 bool const got = painter.mMainLoop.tryLock();
                                 if (got)
                                     painter.mMainLoop.unlock();
                                 return got;
                             }).get();
        },
        false);
    EXPECT_TRUE(thread.RefreshLayer(layer->GetId()));
    EXPECT_GT(composites, 0);
    EXPECT_TRUE(heldElsewhere);
    EXPECT_EQ(painter.mCanvas.GetImage()->mpPixels[0], ColorA8(0, 0, 255, 255));
    composites = 0;
    EXPECT_TRUE(thread.RefreshLayer(12345)) << "no such layer: the stack is still brought up to date";
    thread.ClearLayer(layer->GetId());
    EXPECT_EQ(layer->mpImage->mpPixels[0], ColorA8(0, 0, 0, 0));
}

TEST(PaintingThread, AStopEndsTheWaitForAHeldMainLoopLock)
{
    ThreadTestPainter painter;
    PaintingThread thread(&painter);
    std::promise<void> held, release;
    std::thread holder([&] {
        painter.mMainLoop.lock();
        held.set_value();
        release.get_future().wait();
        painter.mMainLoop.unlock();
    });
    held.get_future().wait();
    thread.mStopRequested = true;
    EXPECT_FALSE(thread.RefreshLayer(1)) << "whoever stops the thread may hold the lock";
    release.set_value();
    holder.join();
    thread.mStopRequested = false;
    EXPECT_TRUE(thread.RefreshLayer(1));
}

} // namespace
