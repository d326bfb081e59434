#include "common/painter/aquarelle_painting_thread.h"
#include "common/painter/corona_painting_thread.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "common/painter/images/image.h"
#include "common/painter/images/image_effects.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/core/color_qt.h"
#include "common/core/gradient.h"
#include "common/painter/images/palette.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush_corona.h"
#include "common/painter/corona_repaint_driver.h"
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

    // Progress(int) of a Corona thread. The first report of holdAt keeps
    // the pass there until someone asks the thread to stop, so that another
    // thread acts while the pass runs, at a known count.
    void ListenProgress(CoronaPaintingThread& thread, int holdAt = -1)
    {
        QObject::connect(&thread, qOverload<int>(&CoronaPaintingThread::Progress), &thread,
                         [this, holdAt, &thread](int count) {
                             {
                                 std::lock_guard<std::mutex> lock(mMutex);
                                 mProgress.push_back(count);
                             }
                             ++mReports;
                             if (count != holdAt || std::exchange(mHeld, true))
                                 return;
                             auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                             while (!thread.mStopRequested && std::chrono::steady_clock::now() < end)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         },
                         Qt::DirectConnection);
    }

    void WaitForReports(int reports)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (mReports < reports && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::vector<int> Progress()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mProgress;
    }

    std::mutex mMutex;
    std::atomic<int> mReports{0};
    bool mHeld = false;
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
        mPainter.mArtwork.mpBrushCorona = std::make_unique<BrushCorona>(mPainter.GetMouse(), width, height);
        if (withLayer)
            mpLayer = dynamic_cast<LayerCorona*>(mPainter.mArtwork.mpLayerManager->AddNewLayerCorona());
    }

    ~CoronaScene() { mPainter.mArtwork.mpActions->Clear(); }

    void SetTarget(int iterations)
    {
        ParameterInt* const target = mpLayer->mpCoronaFields->mpParameters->GetInt(
            CoronaFieldsParameterIds::TARGET_ITERATIONS);
        target->mValue = iterations;
        target->OnChange();
    }

    int LayerId() const { return mpLayer ? mpLayer->GetId() : 0; }

    // The frame the Corona brush simulates into, as the core set-up hands
    // it over, with some density in its cells.
    ImageOneFrameFloat& AddSimulatedFrame(unsigned seed)
    {
        Image const& picture = *mpLayer->mpImage;
        mPainter.mArtwork.mpImageOneFrame = std::make_unique<ImageOneFrameFloat>(picture.mWidth, picture.mHeight, nullptr);
        auto& frame = static_cast<ImageOneFrameFloat&>(*mPainter.mArtwork.mpImageOneFrame);
        mPainter.mArtwork.mpBrushCorona->SetImageOneFrame(&frame);
        std::mt19937 random(seed);
        float* const cells = frame.GetCells();
        for (int i = 0; i < frame.mStride * frame.mRows; ++i)
            cells[i] = float(random() % 1000) * 0.01f;
        return frame;
    }

    void SetEffects(bool glow, float strength, float glowRadius, bool blur, float blurRadius)
    {
        auto& set = *mpLayer->mpCoronaFields->mpParameters;
        set.GetBool(CoronaFieldsParameterIds::DO_GLOW)->mValue = glow;
        set.GetBool(CoronaFieldsParameterIds::DO_BLUR)->mValue = blur;
        set.GetFloat(CoronaFieldsParameterIds::GLOW_STRENGTH)->mValue = strength;
        set.GetFloat(CoronaFieldsParameterIds::GLOW_RADIUS)->mValue = glowRadius;
        set.GetFloat(CoronaFieldsParameterIds::BLUR_RADIUS)->mValue = blurRadius;
    }

    // Premultiplied noise in the layer's picture, returned as bytes.
    std::vector<unsigned char> FillLayerWithNoise(unsigned seed)
    {
        Image& image = *mpLayer->mpImage;
        std::mt19937 random(seed);
        for (int i = 0; i < image.mWidth * image.mHeight; ++i) {
            unsigned const a = random() % 256;
            ColorA8& p = image.mpPixels[i];
            p.b = (unsigned char)(random() % (a + 1));
            p.g = (unsigned char)(random() % (a + 1));
            p.r = (unsigned char)(random() % (a + 1));
            p.a = (unsigned char)a;
        }
        return LayerBytes();
    }

    std::vector<unsigned char> LayerBytes() const
    {
        Image const& image = *mpLayer->mpImage;
        auto const* const b = reinterpret_cast<unsigned char const*>(image.mpPixels);
        return std::vector<unsigned char>(b, b + std::size_t(image.mWidth) * std::size_t(image.mHeight) * 4);
    }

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

TEST(CoronaPaintingThread, AnUpdateAppliesTheGlowAndBlurItsFieldsAskAsTheEffectsDoOnACopy)
{
    struct Case
    {
        char const* name;
        bool glow;
        float strength, glowRadius;
        bool blur;
        float blurRadius;
        bool quality;
    };
    // Radii are rounded to the nearest whole pixel, halves away from zero.
    std::vector<Case> const cases = {
        {"glow", true, 0.8f, 2.5f, false, 2.0f, true},
        {"blur", false, 0.8f, 3.0f, true, 1.5f, true},
        {"both", true, 1.5f, 1.4f, true, 3.0f, true},
        {"neither", false, 0.8f, 3.0f, false, 2.0f, true},
        {"both, draft quality", true, 1.5f, 1.4f, true, 3.0f, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CoronaScene scene;
        scene.mPainter.mArtwork.mpBrushCorona->mHighQuality = c.quality;
        scene.SetEffects(c.glow, c.strength, c.glowRadius, c.blur, c.blurRadius);
        scene.FillLayerWithNoise(17);
        ImageOneFrameFloat& frame = scene.AddSimulatedFrame(5);

        // The simulated frame drawn as the frame draws itself, then the effects.
        Image copy(scene.mpLayer->mpImage->mWidth, scene.mpLayer->mpImage->mHeight);
        copy.CopyFrom(*scene.mpLayer->mpImage);
        float const opacity = scene.mpLayer->mpCoronaFields->mpParameters->GetFloat(CoronaFieldsParameterIds::OPACITY)->mValue;
        if (c.quality)
            frame.DrawOnImageEx(&copy, ImageOneFrameMixMode::NORMAL, true, opacity, 0.5f, 0.5f);
        auto const* const drawn = reinterpret_cast<unsigned char const*>(copy.mpPixels);
        std::vector<unsigned char> const before(drawn, drawn + std::size_t(copy.mWidth) * std::size_t(copy.mHeight) * 4);
        if (c.quality && c.glow)
            ImageEffects::Glow(&copy, c.strength, int(std::lround(c.glowRadius)));
        if (c.quality && c.blur)
            ImageEffects::FastBlur(&copy, int(std::lround(c.blurRadius)));
        auto const* const b = reinterpret_cast<unsigned char const*>(copy.mpPixels);
        std::vector<unsigned char> const expected(b, b + before.size());

        CoronaPaintingThread thread(&scene.mPainter);
        thread.Update();
        EXPECT_EQ(scene.LayerBytes(), expected);
        EXPECT_EQ(expected != before, c.quality && (c.glow || c.blur));
        // An effect switched off gives its memory back.
        if (c.quality && !c.glow && !c.blur)
            EXPECT_EQ(ImageEffects::HeldBytes(), 0u);
    }
    ImageEffects::FastBlur(nullptr, 0);
    ImageEffects::Glow(nullptr, 0.0f, 0);
}

TEST(CoronaPaintingThread, TheSameKeyedFrameRenderedTwiceGivesTheSameBitsTheEffectsDoNotBuildUp)
{
    for (bool effects : {false, true}) {
        SCOPED_TRACE(effects);
        CoronaScene scene;
        scene.SetTarget(3);
        scene.SetEffects(effects, 1.5f, 2.0f, effects, 2.0f);
        // What an earlier pass left in the picture.
        std::vector<unsigned char> const leftOver = scene.FillLayerWithNoise(23);
        scene.AddSimulatedFrame(9);
        CoronaPaintingThread thread(&scene.mPainter);
        std::vector<unsigned char> renders[2];
        for (std::vector<unsigned char>& render : renders) {
            thread.RequestRepaint(true, scene.LayerId(), true);
            ASSERT_TRUE(thread.wait(30000));
            EXPECT_EQ(scene.mpLayer->mIterations, 3);
            render = scene.LayerBytes();
        }
        EXPECT_EQ(renders[0], renders[1]);
        EXPECT_NE(renders[0], leftOver) << "the simulated frame is drawn into the picture";
    }
    ImageEffects::FastBlur(nullptr, 0);
    ImageEffects::Glow(nullptr, 0.0f, 0);
}

TEST(CoronaPaintingThread, WithoutASimulatedFrameAnUpdateLeavesThePictureAlone)
{
    CoronaScene scene;
    scene.SetEffects(true, 1.5f, 2.0f, true, 2.0f);
    std::vector<unsigned char> const before = scene.FillLayerWithNoise(31);
    CoronaPaintingThread thread(&scene.mPainter);
    thread.Update();
    thread.Update();
    EXPECT_EQ(scene.LayerBytes(), before);
    ImageEffects::FastBlur(nullptr, 0);
    ImageEffects::Glow(nullptr, 0.0f, 0);
}

TEST(CoronaPaintingThread, TheTintComesFromTheLayersOwnOverlay)
{
    CoronaScene scene;
    auto& set = *scene.mpLayer->mpCoronaFields->mpParameters;
    // A black paper under the layer, so that an added tint shows.
    for (int position = 0; Layer* const layer = scene.mPainter.mArtwork.mpLayerManager->GetLayerAt(position); ++position)
        if (auto* const paper = dynamic_cast<LayerBitmap*>(layer); paper && layer != scene.mpLayer)
            paper->mpImage->Fill(ColorA8(0, 0, 0, 255));
    scene.mpLayer->mpTintImage->Fill(ColorA8(0, 0, 90, 90));
    scene.mpLayer->mNeedsTint = false; // built as the layer builds it
    CoronaPaintingThread thread(&scene.mPainter);
    Image const& canvas = *scene.mPainter.GetCanvas()->GetImage();
    set.GetBool(CoronaFieldsParameterIds::DO_TINT)->mValue = false;
    thread.Update();
    ColorA8 const plain = canvas.mpPixels[0];
    set.GetBool(CoronaFieldsParameterIds::DO_TINT)->mValue = true;
    thread.Update();
    ColorA8 const tinted = canvas.mpPixels[0];
    EXPECT_GT(int(tinted.r), int(plain.r)) << "the overlay reaches the canvas";
    EXPECT_EQ(tinted.b, plain.b);
}

TEST(CoronaPaintingThread, ASceneChangeOnAnIdleThreadRunsOnTheWorkerInOneContinuationIteration)
{
    CoronaScene scene;
    scene.SetTarget(100);
    scene.mpLayer->mIterations = 40;
    CoronaPaintingThread thread(&scene.mPainter);
    Reports reports;
    reports.Listen(thread);
    reports.ListenProgress(thread);
    std::atomic<int> runs{0};
    std::atomic<bool> onWorker{false};
    thread.ApplySceneChange(
        [&] {
            ++runs;
            onWorker = QThread::currentThread() == &thread;
        },
        false);
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(onWorker);
    // The continuation iteration does not step the brush: the count stays.
    EXPECT_EQ(scene.mpLayer->mIterations, 40);
    EXPECT_EQ(reports.Progress(), std::vector<int>{40});
    EXPECT_EQ(reports.mStarted, 0);
    EXPECT_EQ(reports.mFinished.size(), 1u);
    EXPECT_FALSE(thread.IsWorking());
}

TEST(CoronaPaintingThread, ASceneChangeBeforeTheArtworkExistsIsDropped)
{
    CoronaScene scene;
    scene.mPainter.mArtworkInitialized = false;
    CoronaPaintingThread thread(&scene.mPainter);
    bool ran = false;
    thread.ApplySceneChange([&] { ran = true; }, false);
    EXPECT_FALSE(thread.isRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(thread.IsWorking());
    scene.mPainter.mArtworkInitialized = true;
}

TEST(CoronaPaintingThread, ASceneChangeDuringAFullPassCutsItAndRunsBeforeTheFirstStepOfTheNextPass)
{
    CoronaScene scene;
    int const target = 60;
    scene.SetTarget(target);
    CoronaPaintingThread thread(&scene.mPainter);
    Reports reports;
    reports.Listen(thread);
    reports.ListenProgress(thread, 10);
    thread.RequestRepaint(true, scene.LayerId(), true);
    reports.WaitForReports(10);
    std::atomic<int> runs{0}, countSeen{-1};
    std::atomic<bool> onWorker{false};
    // Clears the count, as clearing the scene does.
    thread.ApplySceneChange(
        [&] {
            ++runs;
            onWorker = QThread::currentThread() == &thread;
            countSeen = scene.mpLayer->mIterations.load();
            scene.mpLayer->mIterations = 0;
        },
        false);
    ASSERT_TRUE(thread.wait(60000));

    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(onWorker);
    std::vector<int> const progress = reports.Progress();
    // The cut pass counted 1, 2, ... up to where it was stopped.
    std::size_t const cut = 10;
    ASSERT_GT(progress.size(), cut);
    for (std::size_t k = 0; k < cut; ++k)
        ASSERT_EQ(progress[k], int(k) + 1);
    EXPECT_EQ(countSeen, 10); // ran before the next pass's first step
    // The next pass counts again from the cleared count up to the target.
    ASSERT_EQ(progress.size(), cut + std::size_t(target));
    for (int k = 0; k < target; ++k)
        ASSERT_EQ(progress[cut + std::size_t(k)], k + 1) << k;
    EXPECT_EQ(scene.mpLayer->mIterations, target);
    EXPECT_EQ(reports.mStarted, 2);
    EXPECT_FALSE(thread.IsWorking());
}

TEST(CoronaPaintingThread, ExecStoppedRunsTheChangeWithTheThreadStoppedThenResumesWhereItStopped)
{
    // Idle: the change runs at once on the caller and nothing starts.
    {
        CoronaScene scene;
        CoronaPaintingThread thread(&scene.mPainter);
        bool onCaller = false;
        thread.ExecStopped([&] { onCaller = QThread::currentThread() != &thread; });
        EXPECT_TRUE(onCaller);
        EXPECT_FALSE(thread.IsWorking());
        EXPECT_FALSE(thread.isRunning());
    }
    // Running: stopped during the change, resumed from its count after.
    CoronaScene scene;
    int const target = 60;
    scene.SetTarget(target);
    CoronaPaintingThread thread(&scene.mPainter);
    Reports reports;
    reports.Listen(thread);
    reports.ListenProgress(thread, 10);
    thread.RequestRepaint(true, scene.LayerId(), true);
    reports.WaitForReports(10);
    std::atomic<bool> workingDuring{true};
    std::atomic<int> reportsDuring{-1};
    int countDuring = -1;
    thread.ExecStopped([&] {
        workingDuring = thread.IsWorking();
        countDuring = scene.mpLayer->mIterations;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        reportsDuring = reports.mReports - countDuring; // nothing reported meanwhile
    });
    ASSERT_TRUE(thread.wait(60000));
    EXPECT_FALSE(workingDuring);
    EXPECT_EQ(reportsDuring, 0);
    EXPECT_EQ(countDuring, 10);
    std::vector<int> const progress = reports.Progress();
    ASSERT_GT(progress.size(), std::size_t(countDuring));
    EXPECT_EQ(progress[std::size_t(countDuring)], countDuring + 1); // not started over
    EXPECT_EQ(progress.back(), target);
    EXPECT_EQ(scene.mpLayer->mIterations, target);
    EXPECT_EQ(reports.mStarted, 2);
}

TEST(CoronaPaintingThread, AResumedPassPastItsTargetRunsOnWithTheTargetFollowingTheCount)
{
    CoronaScene scene;
    scene.SetTarget(5);
    scene.mpLayer->mIterations = 5;
    CoronaPaintingThread thread(&scene.mPainter);
    Reports reports;
    reports.Listen(thread);
    reports.ListenProgress(thread, 20);
    thread.ResumeProcessing();
    reports.WaitForReports(15);
    thread.WaitForStop();
    auto& set = *scene.mpLayer->mpCoronaFields->mpParameters;
    EXPECT_TRUE(set.GetBool(CoronaFieldsParameterIds::TARGET_ITERATIONS_OVERRIDE)->mValue);
    // Resumed, not restarted: counting goes on from 5, past the old target.
    std::vector<int> const progress = reports.Progress();
    ASSERT_EQ(progress.size(), 15u);
    EXPECT_EQ(progress.front(), 6);
    EXPECT_EQ(scene.mpLayer->mIterations, 20);
    EXPECT_EQ(set.GetInt(CoronaFieldsParameterIds::TARGET_ITERATIONS)->mValue, 20);
}

TEST(CoronaPaintingThread, TheColourStartsAtItsDefaultAndTellsItsListenersOnlyOfChanges)
{
    CoronaScene scene;
    CoronaPaintingThread thread(&scene.mPainter);
    EXPECT_EQ(thread.mColor, (ColorA8{255, 0, 95, 255})) << "red 95, green 0, blue 255, opaque";
    EXPECT_EQ(thread.mColor.r, 95);
    EXPECT_EQ(thread.mColor.b, 255);
    std::vector<ColorA8> heard;
    thread.AddColorChangedCallback(QThread::currentThread(), [&](ColorA8 c) { heard.push_back(c); }, true);
    ASSERT_EQ(heard.size(), 1u); // called at once with the current colour
    EXPECT_EQ(heard.back(), thread.mColor);
    thread.SetColor(thread.mColor);
    EXPECT_EQ(heard.size(), 1u);
    ColorA8 const other(10, 20, 30, 255);
    thread.SetColor(other);
    EXPECT_EQ(thread.mColor, other);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard.back(), other);
    thread.SetColor(other);
    EXPECT_EQ(heard.size(), 2u);
    // Without call now a listener hears only later changes.
    int later = 0;
    thread.AddColorChangedCallback(QThread::currentThread(), [&](ColorA8) { ++later; }, false);
    EXPECT_EQ(later, 0);
    thread.SetColor(ColorA8(1, 2, 3, 4));
    EXPECT_EQ(later, 1);
    EXPECT_EQ(heard.size(), 3u);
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

TEST(CoronaRepaintDriver, TheLayersMarksStartTheOneThreadWhichReportsThroughThePainter)
{
    CoronaScene scene;
    scene.SetTarget(4);
    std::atomic<int> started{0}, finished{0};
    QObject::connect(&scene.mPainter, &PainterQtInterface::RepaintStarted, &scene.mPainter, [&] { ++started; },
                     Qt::DirectConnection);
    QObject::connect(&scene.mPainter, &PainterQtInterface::RepaintFinished, &scene.mPainter,
                     [&](bool, bool, bool) { ++finished; }, Qt::DirectConnection);
    CoronaRepaintDriver driver(&scene.mPainter);

    // A new layer is stale: simulated from scratch up to its target.
    driver.Poll();
    ASSERT_NE(driver.Thread(), nullptr);
    CoronaPaintingThread* const thread = driver.Thread();
    ASSERT_TRUE(thread->wait(30000));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(scene.mpLayer->mIterations, 4);
    EXPECT_FALSE(scene.mpLayer->mNeedsRedraw);

    // Nothing stale: nothing runs.
    scene.mpLayer->mNeedsEffects = false;
    driver.Poll();
    EXPECT_FALSE(thread->isRunning());
    EXPECT_EQ(finished, 1);

    // Stale effects alone: one short pass on the same thread, no new start.
    scene.mpLayer->mNeedsEffects = true;
    driver.Poll();
    ASSERT_TRUE(thread->wait(30000));
    EXPECT_EQ(driver.Thread(), thread);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(scene.mpLayer->mIterations, 4);
    EXPECT_FALSE(scene.mpLayer->mNeedsEffects);
}

TEST(CoronaRepaintDriver, WithoutACoronaLayerNoThreadIsMade)
{
    CoronaScene scene(false);
    CoronaRepaintDriver driver(&scene.mPainter);
    driver.Poll();
    EXPECT_EQ(driver.Thread(), nullptr);
}
