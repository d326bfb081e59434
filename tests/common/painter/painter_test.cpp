#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/images/image.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/core/gradient.h"
#include "debug/statistics_bunch.h"
#include "fluid/fluid_step_gate.h"
#include "painter_rig.h"
#include "parameters/singleton.h"
#include "test_support.h"
#include "undo/action_brush_stroke_bitmap.h"

namespace {

// A Corona layer used to fail with "Invalid layer type.".
TEST(Painter, ACoronaLayerIsMadeAtTheCanvasSize)
{
    TestPainter painter;
    install_core(painter, 30, 20);
    Layer* const made = painter.mArtwork.mpLayerManager->CreateNewLayer(LayerType::CORONA, ColorA8(0, 0, 0, 0));
    std::unique_ptr<Layer> owned(made);
    auto* const corona = dynamic_cast<LayerCorona*>(made);
    ASSERT_NE(corona, nullptr);
    EXPECT_EQ(corona->GetType(), LayerType::CORONA);
    EXPECT_EQ(corona->mpImage->mWidth, painter.mArtwork.mpCanvas->GetImageConst()->mFullWidth);
    EXPECT_EQ(corona->mpImage->mHeight, painter.mArtwork.mpCanvas->GetImageConst()->mFullHeight);
    EXPECT_EQ(corona->mpCoronaFields->mWidth, corona->mpImage->mWidth);
}

TEST(Painter, FreshPainterReportsTheInitialState)
{
    TestPainter painter;
    EXPECT_EQ(painter.objectName(), "Painter");
    EXPECT_FALSE(painter.IsArtworkInitialized());
    EXPECT_FALSE(painter.mLoop.mCoreInitialized);
    EXPECT_TRUE(painter.IsStrokeRepaintEnabled());
    EXPECT_TRUE(painter.IsRenderModeEnabled());
    EXPECT_FALSE(painter.IsRotatingViewport());
    EXPECT_FALSE(painter.IsEnabledColorTracing());
    EXPECT_EQ(painter.GetLayersModel(), nullptr);
    ASSERT_NE(painter.GetStatistics(), nullptr);
    EXPECT_TRUE(painter.GetStatistics()->IsEmpty());
    ASSERT_NE(painter.GetPalette(), nullptr);
    EXPECT_EQ(ColorA8(painter.GetPalette()->mColor).r, 255);
    EXPECT_EQ(painter.GetPalette()->mColor, ColorA8(0, 0, 255, 255));
    EXPECT_NE(painter.GetWacomController(), nullptr);
    EXPECT_NE(painter.mArtwork.mpFader, nullptr);
    // The undo history lives as long as the painter; empty and recording.
    ASSERT_NE(painter.GetActions(), nullptr);
    EXPECT_EQ(painter.GetActions()->GetCount(), 0);
    EXPECT_EQ(painter.GetCanvas(), nullptr);
    EXPECT_EQ(painter.GetLayerManager(), nullptr);
    EXPECT_EQ(painter.GetViewport(), nullptr);
    EXPECT_EQ(painter.GetBrushManager(), nullptr);
    EXPECT_EQ(painter.GetFluid(), nullptr);
    EXPECT_EQ(painter.GetBrushTindra(), nullptr);
    EXPECT_EQ(painter.GetBrushCorona(), nullptr);
    EXPECT_EQ(painter.GetBrushAquarellePaintWatercolor(), nullptr);
    EXPECT_EQ(painter.GetBrushAquarelleDry(), nullptr);
    EXPECT_EQ(painter.GetEditor(), nullptr);
    EXPECT_EQ(painter.GetCoronaFieldEditor(), nullptr);
    EXPECT_EQ(painter.GetFPS(), 0.0f);
    EXPECT_EQ(painter.GetStrokeSession()->GetReplay().mRecordFileName, "mouse_recorder.dat");
    EXPECT_TRUE(painter.mIsSaved);
    EXPECT_TRUE(painter.mIsSavedInArtworkFormat);
    EXPECT_THROW(painter.GetGradient(), std::bad_function_call);
    EXPECT_THROW(painter.SetBasicColor(QColor(1, 2, 3)), std::bad_function_call);
    // Not set up: the pause hooks describe no tools.
    EXPECT_TRUE(painter.RecordsNewActions());
    EXPECT_EQ(painter.DrawingEnabledFlag(), nullptr);
}

TEST(Painter, DestructorPrintsTheStatisticsAndRunsNoQueuedCall)
{
    bool ran = false;
    testing::internal::CaptureStderr();
    {
        TestPainter painter;
        painter.GetStatistics()->Add("timer_x", 0.5f);
        painter.ExecBeforeMainLoop([&ran] { ran = true; }, false);
        painter.mLoop.mStrokeRepaintThreadFinishedEvents.Add([&ran] { ran = true; }, false);
    }
    std::string const text = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ran);
    auto const head = text.find("Painter Statistics:");
    ASSERT_NE(head, std::string::npos) << text;
    EXPECT_NE(text.find("timer_x", head), std::string::npos) << text;
    EXPECT_NE(text.find("SUM", head), std::string::npos) << text;
}

TEST(Painter, StrokeRepaintDisablingNests)
{
    TestPainter painter;
    painter.SetStrokeRepaintEnabled(false);
    painter.SetStrokeRepaintEnabled(false);
    painter.SetStrokeRepaintEnabled(true);
    EXPECT_FALSE(painter.IsStrokeRepaintEnabled());
    painter.SetStrokeRepaintEnabled(true);
    EXPECT_TRUE(painter.IsStrokeRepaintEnabled());
}

TEST(Painter, InstalledColourHooksAreCalled)
{
    TestPainter painter;
    QColor got;
    painter.mSetBasicColorFunc = [&got](QColor const& c) { got = c; };
    painter.mGetGradientFunc = [] { return Gradient(); };
    painter.SetBasicColor(QColor(10, 20, 30));
    EXPECT_EQ(got, QColor(10, 20, 30));
    EXPECT_NO_THROW(painter.GetGradient());
    int clicks = 0;
    QObject::connect(&painter, &PainterQtInterface::ColorClicked, [&clicks](QColor) { ++clicks; });
    painter.EmitColorClick(QColor(1, 1, 1));
    EXPECT_EQ(clicks, 1);
}

TEST(PainterMainLoop, PassBeforeTheCoreSetUpDoesNothing)
{
    TestPainter painter;
    int heard = 0;
    QObject::connect(&painter, &Painter::FpsChanged, [&heard](float) { ++heard; });
    QObject::connect(&painter, &Painter::MainLoopBegin, [&heard] { ++heard; });
    painter.Update();
    painter.MainLoop();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(painter.mLoop.mFrameTimesCount, 0);
}

TEST(PainterMainLoop, FpsRingAveragesTheLastTenFrames)
{
    TestPainter painter;
    EXPECT_FLOAT_EQ(painter.AddFrameTime(30), 1000.0f / 30);
    EXPECT_FLOAT_EQ(painter.AddFrameTime(34), 1000.0f / 32);
    float const fps = painter.AddFrameTime(35);
    EXPECT_NEAR(fps, 30.303f, 0.001f);
    EXPECT_EQ(painter.mLoop.mFrameTimesCount, 3);
    // Ten more of 20 ms push the first three out of the ring.
    for (int i = 0; i < 10; ++i)
        painter.AddFrameTime(20);
    EXPECT_EQ(painter.mLoop.mFrameTimesCount, 10);
    EXPECT_EQ(painter.mLoop.mFrameTimesPos, 3);
    EXPECT_FLOAT_EQ(painter.AddFrameTime(20), 50.0f);

    TestPainter idle;
    EXPECT_TRUE(std::isinf(idle.AddFrameTime(0)));
}

TEST(PainterMainLoop, EveryPassReportsTheFrameRateOnce)
{
    TestPainter painter;
    install_core(painter);
    std::vector<float> reported;
    int begins = 0, ends = 0;
    QObject::connect(&painter, &Painter::FpsChanged, [&reported](float fps) { reported.push_back(fps); });
    QObject::connect(&painter, &Painter::MainLoopBegin, [&begins] { ++begins; });
    QObject::connect(&painter, &Painter::MainLoopEnd, [&ends] { ++ends; });
    painter.Update();
    painter.Update();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_GT(reported[1], 0.0f);
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(painter.GetStatistics()->Get("timer_main_loop").mCount, 2);
    EXPECT_EQ(painter.GetStatistics()->Get("timer_main_loop_part22").mCount, 2);
}

TEST(PainterMainLoop, TickThatCannotTakeTheMainLoopLockIsCounted)
{
    TestPainter painter;
    install_core(painter);
    int passes = 0;
    QObject::connect(&painter, &Painter::FpsChanged, [&passes](float) { ++passes; });
    StatisticsBunch& global = Singleton<StatisticsBunch>::GetInstance();
    int const before = global.Get("count_main_loop_locked").mCount;
    std::atomic<bool> locked{false}, release{false};
    std::thread holder([&] {
        painter.mLoop.mMainLoopMutex.lock();
        locked = true;
        while (!release)
            std::this_thread::yield();
        painter.mLoop.mMainLoopMutex.unlock();
    });
    while (!locked)
        std::this_thread::yield();
    painter.Update();
    release = true;
    holder.join();
    EXPECT_EQ(global.Get("count_main_loop_locked").mCount, before + 1);
    EXPECT_EQ(passes, 0);
    painter.Update();
    EXPECT_EQ(passes, 1);
}

// The pointer events wake the passes of a drawing brush; the timer itself
// never drops to 0 ms, which would spin through empty passes.
TEST(PainterMainLoop, TimerKeepsItsIntervalWhileABrushDraws)
{
    struct Row
    {
        ToolId::Enum tool;
        bool drawing;
    };
    Row const rows[] = {
        {ToolId::SIMPLE, true},      {ToolId::AQUARELLE_PAINT_WATERCOLOR, true},
        {ToolId::PICK_COLOR, true},  {ToolId::AQUARELLE_BLOW, true},
        {ToolId::SIMPLE, false},     {ToolId::AQUARELLE_BLOW, false},
    };
    for (Row const& row : rows) {
        TestPainter painter;
        install_core(painter);
        painter.CreateUpdateTimer();
        EXPECT_EQ(painter.mLoop.mpTimer->interval(), 33);
        EXPECT_EQ(painter.mLoop.mpTimer->timerType(), Qt::PreciseTimer);
        std::unique_ptr<FakeBrush> holder;
        FakeBrush* const brush = add_active_brush(painter, row.tool, holder);
        if (row.drawing)
            brush->StartDrawing();
        painter.UpdateBrushStep();
        EXPECT_EQ(painter.mLoop.mpTimer->interval(), 33) << row.tool << " " << row.drawing;
        brush->StopDrawing();
        painter.UpdateBrushStep();
        EXPECT_EQ(painter.mLoop.mpTimer->interval(), 33);
    }
}

// The last stroke's record, compressed beside the passes, holds off while a
// pass composites the sheet as well as while the water steps: both stream
// the whole sheet through the memory it shares with them.
TEST(PainterMainLoop, RecordCompressionHoldsOffWhileThePassComposites)
{
    std::unique_ptr<FluidEngineCPP> engine;
    TestPainter painter;
    install_core(painter, 24, 16);
    install_wet(painter, engine);
    std::vector<bool> stepping;
    painter.mArtwork.mpLayerManager->AddDrawnOnCanvasCallback(
        [&stepping](Canvas*, int, BoundingBox<int> const&, ImageOneFrame_PixelsIndicesIterator const*) {
            stepping.push_back(FluidStepGate::IsStepping());
        });
    painter.mArtwork.mpLayerManager->RequestFullRedraw();
    ASSERT_FALSE(FluidStepGate::IsStepping());
    painter.UpdateBrushStep();
    // Once before the layers and once after each of them.
    ASSERT_EQ(stepping.size(), std::size_t(painter.mArtwork.mpLayerManager->GetLayersCount() + 1));
    for (std::size_t i = 0; i < stepping.size(); ++i)
        EXPECT_TRUE(stepping[i]) << "callback " << i;
    EXPECT_FALSE(FluidStepGate::IsStepping());
}

// Moves that queued while a pass ran are all taken by the next pass, each
// with a brush step; a stroke that ends there closes in that pass, and the
// press after it is left to the next one.
TEST(PainterMainLoop, PassTakesTheQueuedMovesEachWithABrushStep)
{
    TestPainter painter;
    install_core(painter);
    std::unique_ptr<FakeBrush> holder;
    FakeBrush* const brush = add_active_brush(painter, ToolId::SIMPLE, holder);
    brush->StartDrawing();
    int begins = 0;
    QObject::connect(&painter, &Painter::MainLoopBegin, [&begins] { ++begins; });
    std::vector<int> ran;
    auto push = [&](int kind, int tag, std::function<void()> also = {}) {
        painter.PushToEventsBuffer(EventsBuffer::Event(kind, [&ran, tag, also] {
            ran.push_back(tag);
            if (also)
                also();
        }));
    };
    for (int i = 0; i < 5; ++i)
        push(1, i);
    painter.MainLoop();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(brush->mInternalSteps, 5);
    EXPECT_TRUE(painter.GetStrokeSession()->GetEventsBuffer().IsEmpty());

    push(1, 5);
    push(1, 6);
    push(3, 7, [brush] { brush->StopDrawing(); });
    push(2, 8);
    painter.MainLoop();
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(brush->mInternalSteps, 8);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(painter.GetStrokeSession()->GetEventsBuffer().FrontType(), 2);
    painter.MainLoop();
    EXPECT_EQ(begins, 3);
    EXPECT_EQ(brush->mInternalSteps, 9);
    EXPECT_TRUE(painter.GetStrokeSession()->GetEventsBuffer().IsEmpty());
    EXPECT_EQ(ran.back(), 8);
}

TEST(PainterMainLoop, DrawingPassWithoutPointerEventsEndsEarly)
{
    TestPainter painter;
    install_core(painter);
    std::unique_ptr<FakeBrush> holder;
    FakeBrush* const brush = add_active_brush(painter, ToolId::SIMPLE, holder);
    brush->StartDrawing();
    int begins = 0;
    QObject::connect(&painter, &Painter::MainLoopBegin, [&begins] { ++begins; });
    painter.MainLoop();
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(brush->mInternalSteps, 0);
    painter.PushToEventsBuffer(EventsBuffer::Event(1, [] {}));
    painter.MainLoop();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(brush->mInternalSteps, 1);
}

TEST(PainterEvents, FrontReleaseIsHeldBackForExactlyOneCall)
{
    TestPainter painter;
    install_core(painter);
    std::vector<int> ran;
    auto push = [&](int kind, int tag) { painter.PushToEventsBuffer(EventsBuffer::Event(kind, [&ran, tag] { ran.push_back(tag); })); };
    push(3, 1);
    push(1, 2);
    EXPECT_FALSE(painter.ProcessEventsBuffer(true));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(painter.ProcessEventsBuffer(true));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // The toggle is clear again: the next front release waits once more.
    push(3, 3);
    EXPECT_FALSE(painter.ProcessEventsBuffer(true));
    EXPECT_EQ(ran.size(), 2u);
    // Without draining everything a release is taken at once.
    EXPECT_TRUE(painter.ProcessEventsBuffer(false));
    EXPECT_EQ(ran.back(), 3);
}

TEST(PainterEvents, QuickEventsRunAndOnlyOneOtherPerCall)
{
    TestPainter painter;
    install_core(painter);
    std::unique_ptr<FakeBrush> holder;
    FakeBrush* const brush = add_active_brush(painter, ToolId::SIMPLE, holder);
    brush->StartDrawing();
    std::vector<int> ran;
    auto push = [&](int kind, int tag) { painter.PushToEventsBuffer(EventsBuffer::Event(kind, [&ran, tag] { ran.push_back(tag); })); };
    // While drawing, moves are brush steps: one per call; tablet data rides along.
    push(4, 1);
    push(1, 2);
    push(4, 3);
    push(1, 4);
    EXPECT_TRUE(painter.ProcessEventsBuffer(false));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(painter.ProcessEventsBuffer(false));
    EXPECT_EQ(ran.back(), 4);
    EXPECT_FALSE(painter.ProcessEventsBuffer(false));
    EXPECT_TRUE(painter.IsBusy());
    brush->StopDrawing();
    EXPECT_FALSE(painter.IsBusy());
    // Idle: moves are quick, so nothing counts as taken.
    push(1, 5);
    push(1, 6);
    EXPECT_FALSE(painter.ProcessEventsBuffer(false));
    EXPECT_EQ(ran.back(), 6);
}

} // namespace
