#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/painter/stroke/mouse_recorder.h"
#include "fluid/fluid_engine_cpp.h"
#include "message_capture.h"
#include "painter_rig.h"

namespace {

// The labels of the timing lines of function in the text, in order.
std::vector<std::string> timing_labels(std::string const& text, std::string const& function)
{
    std::vector<std::string> labels;
    std::regex const line(function + R"(\(\): Timer (t\d+) duration: \S+ FPS: \S+)");
    for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i)
        labels.push_back((*i)[1]);
    return labels;
}

struct WetPainter
{
    // The engine outlives the painter that points at it.
    std::unique_ptr<FluidEngineCPP> engine;
    TestPainter painter;

    WetPainter()
    {
        install_core(painter, 64, 48);
        install_wet(painter, engine);
    }
};

} // namespace

TEST(PainterNewArtwork, WithoutKeptLayersGivesOneWhiteWetLayerAndTheLabelsInOrder)
{
    WetPainter rig;
    Painter& p = rig.painter;
    int emitted = 0;
    QObject::connect(&p, &PainterQtInterface::PainterArtworkInitialized, [&] {
        ++emitted;
        EXPECT_FALSE(p.IsStrokeRepaintEnabled());
    });
    p.mIsSaved = false;
    testing::internal::CaptureStdout();
    p.SetupNewArtwork(100.5f, 80.0f, [] {}, false);
    std::string const out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(timing_labels(out, "SetupNewArtwork"),
              (std::vector<std::string>{"t2", "t4", "t5", "t6", "t7", "t8", "t9", "t11", "t12", "t15", "t14"}));
    LayerManager& layers = *p.GetLayerManager();
    ASSERT_EQ(layers.GetLayersCount(), 1);
    Layer* const layer = layers.GetLayerAt(0);
    EXPECT_EQ(layer->GetType(), LayerType::FLUID);
    EXPECT_EQ(layers.GetCurrentLayer(), layer);
    Image const* const image = static_cast<LayerBitmap*>(layer)->mpImage;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mpPixels[0].a, 255);
    EXPECT_EQ(image->mpPixels[0].r, 255);
    int const w = p.GetCanvas()->GetWidth(), h = p.GetCanvas()->GetHeight();
    EXPECT_EQ(rig.engine->GetWidth(), w);
    EXPECT_EQ(rig.engine->GetHeight(), h);
    EXPECT_EQ(h, 80);
    EXPECT_TRUE(p.mIsSaved);
    EXPECT_TRUE(p.IsArtworkInitialized());
    EXPECT_EQ(p.GetActions()->GetCount(), 0);
    EXPECT_TRUE(p.GetActions()->CanCreateNewActions());
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(p.IsStrokeRepaintEnabled());
}

TEST(PainterNewArtwork, KeptLayersStayAndNoneIsAdded)
{
    WetPainter rig;
    Painter& p = rig.painter;
    int const before = p.GetLayerManager()->GetLayersCount();
    int called = 0;
    p.SetupNewArtwork(64, 48, [&] { ++called; }, true);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(p.GetLayerManager()->GetLayersCount(), before);
}

TEST(PainterNewArtwork, BeforeTheCoreIsSetUpNothingIsAnnounced)
{
    WetPainter rig;
    Painter& p = rig.painter;
    p.mLoop.mCoreInitialized = false;
    int emitted = 0;
    QObject::connect(&p, &PainterQtInterface::PainterArtworkInitialized, [&] { ++emitted; });
    p.SetupNewArtwork(32, 32, [] {}, false);
    EXPECT_EQ(emitted, 0);
    EXPECT_TRUE(p.IsArtworkInitialized());
}

// A failed set-up must not pass for a saved, empty artwork.
TEST(PainterNewArtwork, FailedSetUpLeavesAValidFallbackArtworkNotMarkedSaved)
{
    struct Row
    {
        char const* name;
        std::function<void()> fill;
    };
    Row const rows[] = {
        {"callback throws", [] { throw std::runtime_error("unreadable file"); }},
        {"empty callback", std::function<void()>()},
    };
    for (Row const& row : rows) {
        WetPainter rig;
        Painter& p = rig.painter;
        int emitted = 0;
        QObject::connect(&p, &PainterQtInterface::PainterArtworkInitialized, [&] { ++emitted; });
        EXPECT_ANY_THROW(p.SetupNewArtwork(40, 30, row.fill, false)) << row.name;
        LayerManager& layers = *p.GetLayerManager();
        ASSERT_EQ(layers.GetLayersCount(), 1) << row.name;
        EXPECT_EQ(layers.GetCurrentLayer(), layers.GetLayerAt(0)) << row.name;
        EXPECT_EQ(layers.GetLayerAt(0)->GetType(), LayerType::FLUID) << row.name;
        EXPECT_FALSE(p.mIsSaved) << row.name;
        EXPECT_FALSE(p.mIsSavedInArtworkFormat) << row.name;
        EXPECT_TRUE(p.IsArtworkInitialized()) << row.name;
        EXPECT_TRUE(p.GetActions()->CanCreateNewActions()) << row.name;
        EXPECT_EQ(emitted, 0) << row.name;
        // The main loop is free again.
        EXPECT_TRUE(p.mLoop.mMainLoopMutex.tryLock()) << row.name;
        p.mLoop.mMainLoopMutex.unlock();
    }
}

// An engine that cannot allocate its planes keeps its former size, as the
// plain engine does, and says so.
class EngineWithoutMemory : public FluidEngineCPP
{
public:
    using FluidEngineCPP::FluidEngineCPP;
    bool Init() override
    {
        if (!mFail)
            return FluidEngineCPP::Init();
        SetDimensions(mKeptWidth, mKeptHeight);
        return false;
    }
    bool mFail = false;
    int mKeptWidth = 0;
    int mKeptHeight = 0;
};

// The answer of the engine's initialisation must not be ignored.
TEST(PainterNewArtwork, EngineThatCannotTakeTheNewSizeIsReportedAndTheOldSizeKept)
{
    WetPainter rig;
    Painter& p = rig.painter;
    auto engine = std::make_unique<EngineWithoutMemory>(64, 48, &p.mArtwork.mpFluid->mParams);
    ASSERT_TRUE(engine->Init());
    p.mArtwork.mpFluid->SetEngine(engine.get());
    engine->mFail = true;
    engine->mKeptWidth = 64;
    engine->mKeptHeight = 48;

    EXPECT_THROW(p.SetupNewArtwork(400, 300, [] {}, false), std::bad_alloc);
    EXPECT_EQ(p.GetCanvas()->GetWidth(), 64);
    EXPECT_EQ(p.GetCanvas()->GetHeight(), 48);
    LayerManager& layers = *p.GetLayerManager();
    ASSERT_EQ(layers.GetLayersCount(), 1);
    EXPECT_EQ(layers.GetCurrentLayer()->GetType(), LayerType::FLUID);
    EXPECT_EQ(static_cast<LayerBitmap*>(layers.GetCurrentLayer())->mpImage->mWidth, 64);
    EXPECT_FALSE(p.mIsSaved);
    EXPECT_TRUE(p.IsArtworkInitialized());
    p.mArtwork.mpFluid->SetEngine(rig.engine.get());
}

namespace {

// The seconds of each "first pass after the set-up" timing line in the text.
std::vector<double> first_pass_seconds(std::string const& text)
{
    std::vector<double> seconds;
    std::regex const line(R"(Update\(\): Timer first pass after the set-up duration: (\S+) FPS: \S+)");
    for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i)
        seconds.push_back(std::stod((*i)[1]));
    return seconds;
}

} // namespace

// An open is timed from outside by this line: once per set-up that
// succeeded, in the pass after it, counted from the set-up's start.
TEST(PainterNewArtwork, ItsFirstPassPrintsTheTimeSinceTheSetUpBeganOnce)
{
    struct Row
    {
        char const* name;
        std::function<void()> fill;
        std::size_t lines;
    };
    Row const rows[] = {
        {"set up", [] {}, 1},
        {"set-up failed", [] { throw std::runtime_error("unreadable file"); }, 0},
    };
    for (Row const& row : rows) {
        WetPainter rig;
        TestPainter& p = rig.painter;
        // The start artwork's own line is left behind.
        testing::internal::CaptureStdout();
        p.Update();
        testing::internal::GetCapturedStdout();

        testing::internal::CaptureStdout();
        std::chrono::steady_clock::time_point const start = std::chrono::steady_clock::now();
        try {
            p.SetupNewArtwork(64, 48, row.fill, false);
        } catch (std::exception const&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        p.Update();
        double const elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string const first = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        p.Update();
        std::string const second = testing::internal::GetCapturedStdout();

        std::vector<double> const seconds = first_pass_seconds(first);
        ASSERT_EQ(seconds.size(), row.lines) << row.name << ": " << first;
        for (double s : seconds) {
            EXPECT_GE(s, 0.04) << row.name;
            EXPECT_LE(s, elapsed) << row.name;
        }
        EXPECT_TRUE(first_pass_seconds(second).empty()) << row.name << ": " << second;
    }
}

TEST(PainterRecording, TwoCallsSaveOneLinePerPassWithTheCanvasSize)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("rec.dat");
    WetPainter rig;
    TestPainter& p = rig.painter;
    p.RecordMouse(path);
    for (int i = 0; i < 3; ++i) {
        p.GetMouse()->mPos = Coord2d<float>(10.0f + i, 20.0f);
        p.MainLoop();
    }
    p.RecordMouse(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "64 48 0 0 1 1 1 1 0 0\n"
                                                 "10 20 0 0 0 0 0 0\n"
                                                 "11 20 0 0 0 0 0 0\n"
                                                 "12 20 0 0 0 0 0 0\n");
}

// Replay must press and release as the recorded pointer did.
TEST(PainterReplay, NSamplesTakeNPlusOneStepsStartAndEndTheStrokeAndReportTheEnd)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("rec.dat");
    MouseRecorder recording;
    recording.mWidth = 64;
    recording.mHeight = 48;
    int const buttons[] = {0, 1, 1, 1, 0, 0};
    for (int i = 0; i < 6; ++i) {
        Mouse m;
        m.mPos = Coord2d<float>(5.0f + 3 * i, 7.0f);
        m.mButtons = buttons[i];
        recording.mSamples.push_back(m);
    }
    ASSERT_TRUE(recording.Save(path, nullptr));

    WetPainter rig;
    TestPainter& p = rig.painter;
    std::unique_ptr<FakeBrush> holder;
    FakeBrush* const brush = add_active_brush(p, ToolId::AQUARELLE_PAINT_WATERCOLOR, holder);
    int finished = 0;
    QObject::connect(&p, &PainterQtInterface::ReplayMouseFinished, [&] { ++finished; });

    p.ReplayMouse(path);
    testing::internal::CaptureStderr();
    p.MainLoop();
    EXPECT_EQ(p.GetStrokeSession()->GetReplay().GetSteps(), 1);
    EXPECT_TRUE(p.GetStrokeSession()->GetReplay().IsReplaying());
    p.MainLoop();
    std::string const err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(p.GetStrokeSession()->GetReplay().GetSteps(), 7);
    EXPECT_FALSE(p.GetStrokeSession()->GetReplay().IsReplaying());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(brush->mStartsInternal, 1);
    EXPECT_FALSE(brush->IsDrawing());
    EXPECT_EQ(p.GetMouse()->mButtons, 0);
    EXPECT_EQ(p.GetMouse()->mPos.x, 20.0f);
    EXPECT_NE(err.find(std::string(50, '-')), std::string::npos);
    EXPECT_NE(err.find("MouseRecorder replaying finished (time:"), std::string::npos);
    EXPECT_TRUE(p.GetStrokeSession()->GetReplay().GetTimer().stopped);
}

TEST(PainterReplay, HeaderOnlyFinishesInTheFirstPassAndAnotherSizeMakesANewArtwork)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("rec.dat");
    MouseRecorder recording;
    recording.mWidth = 50;
    recording.mHeight = 40;
    ASSERT_TRUE(recording.Save(path, nullptr));

    WetPainter rig;
    TestPainter& p = rig.painter;
    int finished = 0;
    QObject::connect(&p, &PainterQtInterface::ReplayMouseFinished, [&] { ++finished; });
    p.ReplayMouse(path);
    p.MainLoop();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(p.GetStrokeSession()->GetReplay().GetSteps(), 1);
    EXPECT_EQ(p.GetCanvas()->GetWidth(), 50);
    EXPECT_EQ(p.GetCanvas()->GetHeight(), 40);
    EXPECT_EQ(p.GetLayerManager()->GetLayersCount(), 1);
}

// A recording may name any canvas up to 32768 pixels a side: one past what
// an artwork may be is refused before the set-up allocates it.
TEST(PainterReplay, ARecordingOfACanvasPastTheArtworkLimitsIsRefusedBeforeTheSetUp)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("rec.dat");
    MouseRecorder recording;
    recording.mWidth = 32768;
    recording.mHeight = 32768;
    ASSERT_TRUE(recording.Save(path, nullptr));

    WetPainter rig;
    TestPainter& p = rig.painter;
    int const width = p.GetCanvas()->GetWidth();
    MessageCapture messages;
    int finished = 0;
    QObject::connect(&p, &PainterQtInterface::ReplayMouseFinished, [&] { ++finished; });
    p.ReplayMouse(path);
    p.MainLoop();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(p.GetStrokeSession()->GetReplay().IsReplaying());
    EXPECT_EQ(p.GetCanvas()->GetWidth(), width);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].text.contains("The canvas is too large (32768 x 32768 pixels)."))
        << messages.Messages()[0].text.toStdString();
}

TEST(PainterReplay, ADamagedRecordingIsReportedAndNothingReplays)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("rec.dat");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("64 48 0 0 1 1 1 1 0 0\n1 2 zz 4 5 6 1 1\n");
    }
    WetPainter rig;
    TestPainter& p = rig.painter;
    MessageCapture messages;
    int finished = 0;
    QObject::connect(&p, &PainterQtInterface::ReplayMouseFinished, [&] { ++finished; });
    p.ReplayMouse(path);
    p.MainLoop();
    EXPECT_FALSE(p.GetStrokeSession()->GetReplay().IsReplaying());
    EXPECT_EQ(p.GetStrokeSession()->GetReplay().GetSteps(), 0);
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].text.contains("line 2"));
}
