#include "common/painter/aquarelle_painting_thread.h"
#include "common/painter/corona_painting_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "common/core/color_qt.h"
#include "common/core/gradient.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush_corona.h"
#include "common/painter/repaint_reports.h"
#include "painter_rig.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_enum.h"
#include "parameters/parameter_number.h"

namespace {

using Finished = std::tuple<bool, bool, bool>;

// What a repaint thread reports, collected on its own thread.
struct Reports
{
    template <class Thread>
    void Listen(Thread& thread)
    {
        QObject::connect(&thread, &PaintingThread::RepaintStarted, &thread, [this] { Add(mStarted); },
                         Qt::DirectConnection);
        QObject::connect(&thread, &PaintingThread::RepaintFinished, &thread,
                         [this](bool f, bool c, bool cut) {
                             std::lock_guard<std::mutex> lock(mMutex);
                             mFinished.emplace_back(f, c, cut);
                         },
                         Qt::DirectConnection);
    }

    void Add(int& counter)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++counter;
    }

    std::mutex mMutex;
    int mStarted = 0;
    std::vector<Finished> mFinished;
    std::vector<int> mProgress;
};

// A painter with its core, a Corona brush and (unless told otherwise) a
// Corona layer of the given size.
struct CoronaScene
{
    explicit CoronaScene(bool withLayer = true, int width = 40, int height = 30)
    {
        install_core(mPainter, width, height);
        mPainter.mpBrushCorona = std::make_unique<BrushCorona>(mPainter.GetMouse(), width, height);
        if (withLayer)
            mpLayer = dynamic_cast<LayerCorona*>(mPainter.mpLayerManager->AddNewLayerCorona());
    }

    ~CoronaScene() { mPainter.mpActions->Clear(); }

    void SetTarget(int iterations)
    {
        ParameterInt* const target = mpLayer->mpCoronaFields->mpParameters->GetInt(
            CoronaFieldsParameterIds::TARGET_ITERATIONS);
        target->mValue = iterations;
        target->OnChange();
    }

    int LayerId() const { return mpLayer ? mpLayer->GetId() : 0; }

    TestPainter mPainter;
    LayerCorona* mpLayer = nullptr;
};

TEST(CoronaPaintingThread, AFreshRequestRunsTheTargetIterationsWithOneProgressEachAndOneFinish)
{
    CoronaScene scene;
    ASSERT_NE(scene.mpLayer, nullptr);
    scene.SetTarget(100);
    scene.mpLayer->mIterations = 37; // a fresh request starts from scratch
    CoronaPaintingThread thread(&scene.mPainter);
    Reports reports;
    reports.Listen(thread);
    QObject::connect(&thread, qOverload<int>(&CoronaPaintingThread::Progress), &thread,
                     [&reports](int count) {
                         std::lock_guard<std::mutex> lock(reports.mMutex);
                         reports.mProgress.push_back(count);
                     },
                     Qt::DirectConnection);
    thread.RequestRepaint(true, scene.LayerId(), true);
    ASSERT_TRUE(thread.wait(60000));
    EXPECT_EQ(scene.mpLayer->mIterations, 100);
    ASSERT_EQ(reports.mProgress.size(), 100u);
    EXPECT_EQ(reports.mProgress.front(), 1);
    EXPECT_EQ(reports.mProgress.back(), 100);
    EXPECT_EQ(reports.mStarted, 1);
    ASSERT_EQ(reports.mFinished.size(), 1u);
    EXPECT_EQ(reports.mFinished.front(), Finished(true, true, false));
    EXPECT_FALSE(thread.IsWorking());
}

TEST(CoronaPaintingThread, TheUpdateIntervalGrowsWithTheCountAndTheLayerSize)
{
    struct Case
    {
        int count, width, height, expected;
    };
    std::vector<Case> const cases = {
        {1, 1000, 1000, 1},       // 0.5 raised to 1
        {10000, 1000, 1000, 315}, // 315.48
        {0, 1000, 1000, 1},
        {10000, 2000, 2000, 630},
        {100, 10, 10, 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(CoronaPaintingThread::UpdateInterval(c.count, c.width, c.height), c.expected)
            << c.count << " on " << c.width << " x " << c.height;
}

TEST(CoronaPaintingThread, WithoutACoronaLayerThePassEndsAtOnce)
{
    CoronaScene scene(false);
    CoronaPaintingThread thread(&scene.mPainter);
    Reports reports;
    reports.Listen(thread);
    thread.RequestRepaint(true, 1, true);
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(reports.mStarted, 0);
    EXPECT_TRUE(reports.mFinished.empty());
    EXPECT_FALSE(thread.mRestartRequested);
    EXPECT_FALSE(thread.mStopRequested);
    EXPECT_FALSE(thread.IsWorking());
}

TEST(CoronaPaintingThread, ARepaintPassCompositesUnderTheMainLoopMutex)
{
    CoronaScene scene;
    CoronaPaintingThread thread(&scene.mPainter);
    QMutex* const mainLoop = scene.mPainter.GetMainLoopMutex();
    std::promise<void> held, release;
    std::thread tick([&] {
        mainLoop->lock();
        held.set_value();
        release.get_future().wait();
        mainLoop->unlock();
    });
    held.get_future().wait();
    std::future<void> update = std::async(std::launch::async, [&] { thread.Update(); });
    EXPECT_EQ(update.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(update.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    tick.join();
}

TEST(CoronaPaintingThread, ClearingTheSceneOnAnIdleThreadRunsOneContinuationIteration)
{
    CoronaScene scene;
    scene.SetTarget(100);
    scene.mpLayer->mIterations = 40;
    CoronaPaintingThread thread(&scene.mPainter);
    Reports reports;
    reports.Listen(thread);
    QObject::connect(&thread, qOverload<int>(&CoronaPaintingThread::Progress), &thread,
                     [&reports](int count) {
                         std::lock_guard<std::mutex> lock(reports.mMutex);
                         reports.mProgress.push_back(count);
                     },
                     Qt::DirectConnection);
    thread.ClearScene();
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(scene.mpLayer->mIterations, 0);
    EXPECT_EQ(reports.mProgress, std::vector<int>{0});
    EXPECT_EQ(reports.mStarted, 0); // a continuation reports no start
    EXPECT_EQ(reports.mFinished.size(), 1u);
}

TEST(CoronaPaintingThread, ItsReportsReachThePainterSignals)
{
    CoronaScene scene;
    scene.SetTarget(5);
    CoronaPaintingThread thread(&scene.mPainter);
    forward_repaint_reports(&thread, &scene.mPainter);
    std::atomic<int> started{0}, finished{0}, progress{0};
    QObject::connect(&scene.mPainter, &PainterQtInterface::RepaintStarted, &scene.mPainter, [&] { ++started; },
                     Qt::DirectConnection);
    QObject::connect(&scene.mPainter, &PainterQtInterface::RepaintFinished, &scene.mPainter,
                     [&](bool, bool, bool) { ++finished; }, Qt::DirectConnection);
    QObject::connect(&scene.mPainter, qOverload<int>(&PainterQtInterface::Progress), &scene.mPainter,
                     [&](int) { ++progress; }, Qt::DirectConnection);
    thread.RequestRepaint(true, scene.LayerId(), true);
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(progress, 5);
}

TEST(CoronaPaintingThread, APassStartsFromThePaintersWholePalette)
{
    struct Row
    {
        bool useGradient;
        int target;
    };
    for (Row const row : {Row{true, PaletteGradientTargetColor::BLACK}, Row{false, PaletteGradientTargetColor::WHITE}}) {
        CoronaScene scene;
        scene.SetTarget(1);
        Palette* const palette = scene.mPainter.GetPalette();
        ASSERT_NE(palette, nullptr);
        Gradient panel(QColor(0, 0, 0, 0));
        panel.SetColor(0, QColor(1, 2, 3));
        scene.mPainter.mGetGradientFunc = [panel] { return panel; };
        ColorA8 const basic(200, 40, 40, 255);
        palette->SetBasicColor(basic);
        palette->mParameters.GetBool(PaletteParameterIds::USE_GRADIENT)->mValue = row.useGradient;
        palette->mParameters.GetEnum(PaletteParameterIds::GRADIENT_TARGET_COLOR)->mValue = row.target;
        CoronaPaintingThread thread(&scene.mPainter);
        thread.RequestRepaint(true, scene.LayerId(), true);
        ASSERT_TRUE(thread.wait(10000));

        PaletteSettings const& settings = scene.mpLayer->mpCoronaFields->mPaletteSettings;
        EXPECT_TRUE(settings.mIsSet);
        EXPECT_EQ(settings.mUseGradient, row.useGradient);
        EXPECT_EQ(settings.mTargetColor, row.target);
        if (row.useGradient) {
            EXPECT_EQ(settings.mGradient.mColors[0], QColor(1, 2, 3));
        } else {
            // The shades of the basic colour.
            Gradient shades;
            shades.SetShadesOfColor(color_to_qcolor(basic));
            EXPECT_EQ(settings.mGradient.mColors, shades.mColors);
            EXPECT_EQ(settings.mGradient.mColorsActive, shades.mColorsActive);
        }
    }
}

TEST(AquarellePaintingThread, OneRequestGivesOnePassReportedOnce)
{
    CoronaScene scene;
    AquarellePaintingThread thread(&scene.mPainter);
    Reports reports;
    reports.Listen(thread);
    thread.RequestRepaint(true, scene.LayerId(), false);
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(reports.mStarted, 1);
    EXPECT_EQ(reports.mFinished, std::vector<Finished>{Finished(true, false, false)});
}

TEST(AquarellePaintingThread, WithoutACoronaLayerThereIsNoSignal)
{
    CoronaScene scene(false);
    AquarellePaintingThread thread(&scene.mPainter);
    Reports reports;
    reports.Listen(thread);
    thread.RequestRepaint(true, 1, true);
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(reports.mStarted, 0);
    EXPECT_TRUE(reports.mFinished.empty());
}

TEST(AquarellePaintingThread, ARequestBetweenTheHalvesOfAPassGivesAnInterimAndAFinalPassEachReported)
{
    CoronaScene scene;
    AquarellePaintingThread thread(&scene.mPainter);
    Reports reports;
    reports.Listen(thread);
    int const layer = scene.LayerId();
    bool asked = false;
    // The first half has begun: a new request arrives before the second.
    QObject::connect(&thread, &PaintingThread::RepaintStarted, &thread,
                     [&] {
                         if (!std::exchange(asked, true))
                             thread.RequestRepaint(true, layer, true);
                     },
                     Qt::DirectConnection);
    thread.RequestRepaint(true, layer, false);
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(reports.mStarted, 3);
    EXPECT_EQ(reports.mFinished, (std::vector<Finished>{Finished(true, true, false), Finished(true, true, false)}));
}

} // namespace
