#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <time.h>

#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/stroke/stroke_session.h"
#include "common/painter/tools/dot_brush.h"
#include "painter_rig.h"
#include "parameters/painter_pause_guard.h"
#include "parameters/singleton.h"
#include "test_support.h"
#include "undo/action_brush_stroke_bitmap.h"

namespace {

// The GUI thread's answer to GuiPauseSignal, as the canvas widget gives it.
void answer_gui_pauses(TestPainter* painter, std::atomic<int>* asked = nullptr)
{
    QObject::connect(painter, &PainterQtInterface::GuiPauseSignal, qApp, [painter, asked] {
        if (asked)
            ++*asked;
        painter->ParkGuiThread();
    }, Qt::QueuedConnection);
}

TEST(PainterExec, RunsAtOnceOnThePainterThreadAndPostsFromElsewhere)
{
    PainterThread thread;
    TestPainter* const painter = thread.painter();
    std::atomic<QThread*> ranOn{nullptr};
    painter->Exec([&ranOn] { ranOn = QThread::currentThread(); }, "");
    ASSERT_TRUE(process_events_until([&] { return ranOn != nullptr; }));
    EXPECT_EQ(ranOn, &thread.mThread);
    bool nested = false;
    thread.Run([&] {
        painter->Exec([&nested] { nested = true; }, "");
        EXPECT_TRUE(nested);
    });
    EXPECT_THROW(painter->Exec(std::function<void()>(), ""), std::bad_function_call);
}

TEST(PainterExec, PostedUnderTheNoNewActionsGuardRecordsNothing)
{
    PainterThread thread;
    TestPainter* const painter = thread.painter();
    thread.Run([painter] { install_core(*painter); });
    std::atomic<bool> done{false};
    std::atomic<bool> recordedInside{true};
    std::atomic<bool> added{true};
    {
        // The painter thread is held, so the work runs after the guard is gone.
        QSemaphore hold;
        painter->Exec([&hold] { hold.acquire(); }, "");
        Actions_CreateNewActions_ScopedGuard guard(painter->GetActions());
        painter->Exec([&, painter] {
            recordedInside = painter->RecordsNewActions();
            LayerBitmap* const layer = dynamic_cast<LayerBitmap*>(painter->GetLayerManager()->GetCurrentLayer());
            Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance().CopyFrom(layer->mpImage);
            layer->mpImage->mpPixels[0] = ColorA8(9, 9, 9, 9);
            auto* action = new ActionBrushStrokeBitmap(layer->GetId(), painter->GetLayerManager(), 0, {});
            action->AddBBox(BoundingBox<int>(0, 0, 3, 3));
            action->Finish();
            added = painter->GetActions()->Add(action);
            done = true;
        }, "");
        hold.release();
    }
    ASSERT_TRUE(process_events_until([&] { return done.load(); }));
    EXPECT_FALSE(recordedInside);
    EXPECT_FALSE(added);
    thread.Run([painter] {
        EXPECT_EQ(painter->GetActions()->GetCount(), 0);
        EXPECT_TRUE(painter->RecordsNewActions());
    });
}

TEST(PainterGuiPause, TwoGuiPausesEmitOneSignalAndTheLastResumeReleases)
{
    PainterThread thread;
    TestPainter* const painter = thread.painter();
    std::atomic<int> asked{0};
    answer_gui_pauses(painter, &asked);
    std::atomic<int> guiSteps{0};
    std::atomic<bool> done{false};
    std::atomic<bool> guiRanWhileParked{false};
    painter->Exec([&] {
        GUI_PauseResume_ScopedGuard outer(painter);
        int const seen = guiSteps;
        {
            GUI_PauseResume_ScopedGuard inner(painter);
            QThread::msleep(5);
        }
        // Still parked after the inner resume.
        QThread::msleep(5);
        guiRanWhileParked = guiSteps != seen;
        done = true;
    }, "");
    ASSERT_TRUE(process_events_until([&] {
        ++guiSteps;
        return done.load();
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(guiRanWhileParked);
}

TEST(PainterGuiPause, OnTheGuiThreadItReturnsAtOnce)
{
    TestPainter painter;
    int asked = 0;
    QObject::connect(&painter, &PainterQtInterface::GuiPauseSignal, [&asked] { ++asked; });
    painter.GuiPause();
    painter.GuiResume();
    EXPECT_EQ(asked, 0);
}

// Between a pause and its resume no pass runs; the GUI never runs while
// the painter holds it parked; and none of it deadlocks.
TEST(PainterPause, ThousandRandomPauseResumeAndGuiPauseCyclesFinish)
{
    PainterThread thread;
    TestPainter* const painter = thread.painter();
    std::atomic<int> passes{0};
    thread.Run([&] {
        install_core(*painter);
        painter->CreateUpdateTimer();
        painter->mLoop.mpTimer->setInterval(1);
        QObject::connect(painter, &Painter::MainLoopBegin, [&passes] { ++passes; });
        painter->StartPeriodicUpdate();
    });
    answer_gui_pauses(painter);

    std::atomic<int> guiSteps{0};
    std::atomic<int> guiRanWhileParked{0};
    std::atomic<int> parkedWork{0};
    int passesWhilePaused = 0;
    std::mt19937 rng(2026);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        ++guiSteps;
        switch (rng() % 4) {
        case 0: {
            PainterPauseGuard guard(painter);
            int const seen = passes;
            QThread::usleep(rng() % 300);
            passesWhilePaused += passes - seen;
            break;
        }
        case 1: {
            // Nested pauses from the GUI side.
            painter->Pause();
            painter->Pause();
            int const seen = passes;
            painter->Resume();
            QThread::usleep(rng() % 200);
            passesWhilePaused += passes - seen;
            painter->Resume();
            break;
        }
        case 2:
            painter->Exec([&] {
                GUI_PauseResume_ScopedGuard guard(painter);
                int const seen = guiSteps;
                QThread::usleep(50);
                guiRanWhileParked += guiSteps != seen;
                ++parkedWork;
            }, "");
            break;
        default:
            QCoreApplication::processEvents();
            break;
        }
    }
    // Every posted GUI pause has been answered and ran its work.
    std::atomic<bool> drained{false};
    painter->Exec([&drained] { drained = true; }, "");
    ASSERT_TRUE(process_events_until([&] { return drained.load(); }, 60000));
    EXPECT_EQ(passesWhilePaused, 0);
    EXPECT_EQ(guiRanWhileParked, 0);
    EXPECT_GT(parkedWork, 100);
    EXPECT_EQ(painter->mLoop.mPauseControl.Count(), 0);
    // The painter runs again after the last resume.
    int const before = passes;
    ASSERT_TRUE(process_events_until([&] { return passes > before + 2; }, 10000));
}

// Seconds of CPU the calling thread has used.
double thread_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A painter thread with the core installed, a counting brush current and
// the update timer running at the interval; passes counted as they begin.
struct DrawingPainter
{
    explicit DrawingPainter(int intervalMs)
    {
        thread.Run([this, intervalMs] {
            TestPainter* const p = thread.painter();
            install_core(*p);
            brush = add_active_brush(*p, ToolId::SIMPLE, holder);
            p->CreateUpdateTimer();
            p->mLoop.mpTimer->setInterval(intervalMs);
            QObject::connect(p, &Painter::MainLoopBegin, [this] { ++passes; });
            p->StartPeriodicUpdate();
        });
    }
    ~DrawingPainter()
    {
        thread.Run([this] {
            thread.painter()->StopPeriodicUpdate();
            thread.painter()->mArtwork.mpBrushManager.reset();
            holder.reset();
        });
    }

    void Push(int kind, std::function<void()> const& function = [] {})
    {
        thread.painter()->PushToEventsBuffer(EventsBuffer::Event(kind, function));
    }

    PainterThread thread;
    std::unique_ptr<FakeBrush> holder;
    FakeBrush* brush = nullptr;
    std::atomic<int> passes{0};
};

// The timer ticks once an hour here: every pass that comes was woken by an
// event. A press and the moves of a drawing brush wake one at once; a move
// while no brush draws waits for the tick, as does anything while the timer
// is stopped.
TEST(PainterWake, PressesAndMovesOfADrawingBrushWakeAPassAtOnce)
{
    DrawingPainter rig(3600 * 1000);
    FakeBrush* const brush = rig.brush;
    auto passes_reach = [&rig](int n) {
        return process_events_until([&rig, n] { return rig.passes >= n; }, 10000);
    };
    rig.Push(2, [brush] { brush->StartDrawing(); });
    ASSERT_TRUE(passes_reach(1));
    for (int i = 0; i < 3; ++i) {
        rig.Push(1);
        ASSERT_TRUE(passes_reach(2 + i));
    }
    rig.Push(3, [brush] { brush->StopDrawing(); });
    ASSERT_TRUE(passes_reach(5));

    // A hover move is taken on the side at the next tick, an hour away.
    std::atomic<bool> hovered{false};
    rig.Push(1, [&hovered] { hovered = true; });
    QThread::msleep(300);
    EXPECT_EQ(rig.passes, 5);
    EXPECT_FALSE(hovered);

    rig.thread.painter()->StopPeriodicUpdate();
    rig.Push(2);
    QThread::msleep(300);
    EXPECT_EQ(rig.passes, 5);
}

// A press posted while a pass runs lands in the events buffer only when the
// painter thread next serves its queue. A tick of the update timer that came
// first ran a pass that stepped the idle sheet (seconds on a large wet one
// under load) before the pass that took the press, so a stroke's first moves
// waited behind two such passes. The tick now leaves its pass to the press,
// whose landing wakes the pass that takes it; an event that never lands
// holds the passes back for a moment only.
TEST(PainterWake, APassDueWhileAPressIsOnItsWayWaitsForThePressInsteadOfSteppingTheIdleSheet)
{
    DrawingPainter rig(3600 * 1000);
    TestPainter* const p = rig.thread.painter();
    std::atomic<bool> pressed{false};
    std::vector<bool> pressedAtPass;
    rig.thread.Run([&] {
        QObject::connect(p, &Painter::MainLoopBegin, [&] { pressedAtPass.push_back(pressed); });
        std::thread poster([&] { rig.Push(2, [&pressed] { pressed = true; }); });
        poster.join();
        EXPECT_TRUE(p->GetStrokeSession()->GetEventsBuffer().IsEmpty());
        // The tick that comes before the painter thread serves its queue.
        p->Update();
        EXPECT_TRUE(pressedAtPass.empty());
    });
    ASSERT_TRUE(process_events_until([&rig] { return rig.passes >= 1; }, 10000));
    rig.thread.Run([&] {
        EXPECT_EQ(pressedAtPass, std::vector<bool>{true});
        EXPECT_TRUE(p->GetStrokeSession()->GetEventsBuffer().IsEmpty());
    });

    rig.thread.Run([&] {
        // Counted as posted, never to land.
        p->GetStrokeSession()->StrokeEventPosted();
        p->Update();
        EXPECT_EQ(pressedAtPass.size(), 1u);
        QThread::msleep(250);
        p->Update();
        EXPECT_EQ(pressedAtPass.size(), 2u);
        p->GetStrokeSession()->StrokeEventLanded();
    });
}

// A pen resting on the canvas sends nothing: the painter thread waits
// instead of running empty passes. Its CPU time is read from its own clock,
// which a busy machine does not inflate the way it stretches wall time.
TEST(PainterWake, APenRestingForTwoSecondsCostsThePainterThreadAlmostNoCpu)
{
    DrawingPainter rig(33);
    FakeBrush* const brush = rig.brush;
    rig.Push(2, [brush] { brush->StartDrawing(); });
    ASSERT_TRUE(process_events_until([&rig] { return rig.passes >= 1; }, 10000));
    double cpuBefore = 0;
    rig.thread.Run([&cpuBefore] { cpuBefore = thread_cpu_seconds(); });
    auto const start = std::chrono::steady_clock::now();
    QThread::msleep(2000);
    double cpuAfter = 0;
    rig.thread.Run([&cpuAfter] { cpuAfter = thread_cpu_seconds(); });
    double const wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool drawing = false;
    rig.thread.Run([&drawing, brush] { drawing = brush->IsDrawing(); });
    EXPECT_TRUE(drawing);
    EXPECT_EQ(rig.passes, 1);
    EXPECT_LT(cpuAfter - cpuBefore, 0.05 * wall) << "CPU " << cpuAfter - cpuBefore << " s in " << wall << " s";
}

TEST(PainterStrokeActions, DroppedBitmapStrokeActionIsFreedAndClearsTheHistory)
{
    TestPainter painter;
    install_core(painter);
    auto* const layer = dynamic_cast<LayerBitmap*>(painter.GetLayerManager()->GetCurrentLayer());
    ASSERT_NE(layer, nullptr);
    auto& snapshot = Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance();
    snapshot.CopyFrom(layer->mpImage);
    // One good step in the history.
    layer->mpImage->mpPixels[0] = ColorA8(1, 2, 3, 4);
    painter.GetStrokeSession()->OpenActionBitmap(std::make_unique<ActionBrushStrokeBitmap>(
        layer->GetId(), painter.GetLayerManager(), 0, std::vector<ColorA8>()));
    painter.GetStrokeSession()->GetActionBitmap()->AddBBox(BoundingBox<int>(0, 0, 0, 0));
    painter.FinishActionBitmap();
    EXPECT_EQ(painter.GetActions()->GetCount(), 1);
    EXPECT_EQ(painter.GetStrokeSession()->GetActionBitmap(), nullptr);
    // The snapshot was taken again from the layer.
    EXPECT_EQ(snapshot.mImage.mpPixels[0], ColorA8(1, 2, 3, 4));

    // A "before" state that no longer fits the layer: finishing fails.
    snapshot.Resize(1, 1);
    painter.GetStrokeSession()->OpenActionBitmap(std::make_unique<ActionBrushStrokeBitmap>(
        layer->GetId(), painter.GetLayerManager(), 0, std::vector<ColorA8>()));
    painter.GetStrokeSession()->GetActionBitmap()->AddBBox(BoundingBox<int>(0, 0, 5, 5));
    painter.FinishActionBitmap();
    // Dropped (and freed: the sanitizer reports a leak otherwise) with the history.
    EXPECT_EQ(painter.GetStrokeSession()->GetActionBitmap(), nullptr);
    EXPECT_EQ(painter.GetActions()->GetCount(), 0);
    // The snapshot follows the layer again, so the next stroke records.
    EXPECT_EQ(snapshot.mImage.mWidth, layer->mpImage->mWidth);
}

TEST(PainterStrokeActions, BitmapStrokeClosesOnlyOnABitmapLayerOnceTheBrushStopped)
{
    TestPainter painter;
    install_core(painter);
    DotBrush brush(&painter);
    painter.mArtwork.mpBrushManager->AddTool(ToolId::SIMPLE, &brush);
    painter.mArtwork.mpBrushManager->SelectBrush(ToolId::SIMPLE);
    painter.ProcessEventsBuffer(false);
    auto* const layer = dynamic_cast<LayerBitmap*>(painter.GetLayerManager()->GetCurrentLayer());
    Singleton<ActionBrushStrokeBitmap_Snapshot>::GetInstance().CopyFrom(layer->mpImage);
    brush.StartDrawing();
    painter.GetStrokeSession()->OpenActionBitmap(std::make_unique<ActionBrushStrokeBitmap>(
        layer->GetId(), painter.GetLayerManager(), 0, std::vector<ColorA8>()));
    for (int i = 0; i < 3; ++i) {
        painter.PushToEventsBuffer(EventsBuffer::Event(1, [] {}));
        painter.MainLoop();
    }
    // Still drawing: open.
    ASSERT_NE(painter.GetStrokeSession()->GetActionBitmap(), nullptr);
    EXPECT_EQ(painter.GetActions()->GetCount(), 0);
    brush.StopDrawing();
    painter.MainLoop();
    EXPECT_EQ(painter.GetStrokeSession()->GetActionBitmap(), nullptr);
    ASSERT_EQ(painter.GetActions()->GetCount(), 1);
    EXPECT_EQ(layer->mpImage->mpPixels[12], ColorA8(0, 0, 0, 255));
    painter.GetActions()->Undo();
    for (int x = 10; x <= 12; ++x)
        EXPECT_EQ(layer->mpImage->mpPixels[x], ColorA8(255, 255, 255, 255)) << x;
    painter.mArtwork.mpBrushManager.reset();
}

} // namespace
