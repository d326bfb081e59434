#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <csignal>
#include <unistd.h>

#include "animation/animation_manager.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/painter_rig.h"
#include "common/qt/timeline/dialog_rendering.h"
#include "common/qt/timeline/timeline_dock.h"
#include "common/qt/toolkit/message_box.h"
#include "keyed_render_scene.h"
#include "message_capture.h"
#include "parameters/parameter_number.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

// A painter with a Corona layer keyed at 10 and 20, the playback range 1 to
// 30, a dock rendering it, and final-render settings into a folder of the
// home (renders go nowhere else).
struct RenderRig : KeyedRenderScene
{
    RenderRig()
        : out(QDir::homePath() + "/vellora-render-test-XXXXXX")
    {
        install_core(painter, 64, 48);
        layer = dynamic_cast<LayerCorona*>(painter.mArtwork.mpLayerManager->AddNewLayerCorona());
        dock.SetPainter(&painter);
        dock.PainterInitializationFinished();
        QObject::connect(&dock, &TimelineDock::FinalRenderFinished, [this] { ++finished; });
        Set("path", out.path());
        Set("type", "image");
        Set("two-pass", false);
    }

    ~RenderRig() { painter.mArtwork.mpActions->Clear(); }

    int Target() const
    {
        return layer->mpCoronaFields->mpParameters->GetInt(CoronaFieldsParameterIds::TARGET_ITERATIONS)->mValue;
    }

    // The painter's part: each frame the dock asks for is simulated at once,
    // the canvas showing the frame's number in its colour.
    void SimulateFrames()
    {
        AnimationManager& a = *AnimationManager::GetInstance();
        while (a.mRenderMode && layer->mNeedsRedraw.exchange(false)) {
            painter.mArtwork.mpCanvas->GetImage()->Fill(ColorA8(200, (unsigned char)(a.mCurrentFrame * 8), 50, 255));
            dock.OnCoronaRepaintStarted();
            layer->mIterations = Target();
            dock.OnCoronaRepaintFinished(true, false, true);
        }
    }

    // Starts the final render; during its modal run, step runs once the
    // dialog is up. A render still running after two minutes is cancelled.
    void Render(std::function<void()> const& step)
    {
        QTimer::singleShot(0, &dock, [this, step] {
            firstText = dock.GetDialogRendering()->GetText();
            step();
        });
        QTimer::singleShot(120000 * slowdown(), &dock, [this] { dock.StartRender(false); });
        dock.StartRender(true);
    }

    static int slowdown()
    {
        bool ok = false;
        int const factor = qEnvironmentVariableIntValue("VELLORA_E2E_SLOWDOWN", &ok);
        return ok && factor > 0 ? factor : 1;
    }

    QStringList Files() const { return QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }

    QTemporaryDir out;
    TestPainter painter;
    LayerCorona* layer = nullptr;
    TimelineDock dock;
    int finished = 0;
    QString firstText;
};

QStringList frame_names(int first, int last)
{
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << QStringLiteral("anim.%1.png").arg(i, 5, 10, QChar('0'));
    return names;
}

// What ffprobe counts in a video: "width,height,frames".
QString probe(QString const& path)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames,width,height", "-of", "csv=p=0", path});
    ffprobe.waitForFinished(60000);
    return QString::fromLatin1(ffprobe.readAllStandardOutput()).trimmed();
}

// The program's child processes, as pgrep lists them.
QString children()
{
    QProcess pgrep;
    pgrep.start("pgrep", {"-P", QString::number(::getpid())});
    pgrep.waitForFinished(10000);
    return QString::fromLatin1(pgrep.readAllStandardOutput()).trimmed();
}

// The children of this process that were not among those listed before:
// other tests sharing the process may have children of their own.
QStringList children_since(QString const& before)
{
    QStringList const old = before.split('\n', Qt::SkipEmptyParts);
    QStringList now = children().split('\n', Qt::SkipEmptyParts);
    now.erase(std::remove_if(now.begin(), now.end(), [&](QString const& pid) { return old.contains(pid); }), now.end());
    return now;
}

} // namespace

TEST(TimelineDock, AFinalImageRenderWritesEveryFrameWithStillsBeforeAndAfterTheKeys)
{
    RenderRig rig;
    MessageCapture messages;
    ASSERT_TRUE(rig.out.isValid());
    // The preview cache's memory cap, far below one frame: a final render
    // keeps no frame in memory, so it does not stop for it.
    {
        Settings settings;
        settings.BeginGroup("animation");
        settings.setValue("memory", "172");
        settings.endGroup();
    }
    rig.Render([&] { rig.SimulateFrames(); });
    {
        Settings settings;
        settings.remove("animation");
    }
    EXPECT_EQ(rig.firstText, "10/30 (frame #10)") << "the render starts on the first keyframe";
    EXPECT_EQ(rig.Files(), frame_names(1, 30));
    QImage const ten(rig.out.filePath("anim.00010.png"));
    QImage const twenty(rig.out.filePath("anim.00020.png"));
    EXPECT_EQ(QImage(rig.out.filePath("anim.00001.png")), ten);
    EXPECT_EQ(QImage(rig.out.filePath("anim.00030.png")), twenty);
    EXPECT_NE(ten, twenty);
    EXPECT_EQ(rig.finished, 1);
    EXPECT_FALSE(AnimationManager::GetInstance()->mRenderMode);
    EXPECT_FALSE(rig.dock.GetDialogRendering()->isVisible());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(TimelineDock, AFinalVideoRenderEncodesEveryFrameAndRemovesItsFrameFolder)
{
    RenderRig rig;
    MessageCapture messages;
    rig.Set("type", "video");
    rig.Render([&] { rig.SimulateFrames(); });
    EXPECT_EQ(rig.Files(), QStringList{"anim.mp4"}) << "the frame folder is gone";
    EXPECT_EQ(probe(rig.out.filePath("anim.mp4")), "64,48,30");
    EXPECT_EQ(rig.finished, 1);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(TimelineDock, AFinalRenderAskedForDuringAPreviewEndsThePreviewAndWritesEveryFrame)
{
    RenderRig rig;
    MessageCapture messages;
    AnimationManager& a = *AnimationManager::GetInstance();
    a.mFinalRender = false;
    rig.dock.StartRender(true);
    ASSERT_TRUE(a.mRenderMode);
    // The main window's part: the flag, then the start.
    a.mFinalRender = true;
    rig.Render([&] { rig.SimulateFrames(); });
    // What the painter reports next, were the preview still running.
    rig.SimulateFrames();
    EXPECT_EQ(rig.Files(), frame_names(1, 30));
    EXPECT_EQ(rig.finished, 1);
    EXPECT_FALSE(a.mRenderMode);
    EXPECT_TRUE(messages.Messages().empty());
    a.mFrameCache.Clear(false);
}

TEST(TimelineDock, EscWhileEncodingEndsTheEncoderAndLeavesNoOutput)
{
    RenderRig rig;
    MessageCapture messages;
    QTemporaryDir stubs;
    // An encoder that ignores being asked to end.
    QString const stub = stubs.filePath("ffmpeg");
    write_file(stub, "#!/bin/sh\ntrap '' TERM\necho 'frame=    1' >&2\nwhile :; do sleep 0.05; done\n");
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    rig.Set("type", "video");
    rig.Set("ffmpeg", stub);
    qint64 pid = 0;
    QString childrenWhileEncoding;
    QString const childrenBefore = children();
    rig.Render([&] {
        rig.SimulateFrames();
        process_events_until([&] { return rig.dock.EncoderProcessId() != 0; }, 20000);
        pid = rig.dock.EncoderProcessId();
        childrenWhileEncoding = children();
        QTest::keyClick(rig.dock.GetDialogRendering(), Qt::Key_Escape);
    });
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(childrenWhileEncoding.contains(QString::number(pid)));
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the encoder is gone";
    EXPECT_TRUE(process_events_until([&] { return children_since(childrenBefore).isEmpty(); }, 10000))
        << children_since(childrenBefore).join(" ").toStdString();
    EXPECT_TRUE(rig.Files().isEmpty()) << "no video, no frame folder";
    EXPECT_EQ(rig.finished, 1);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(TimelineDock, WithoutAnEncoderTheFramesStayUntilTheUserCancels)
{
    RenderRig rig;
    MessageCapture messages;
    rig.Set("type", "video");
    rig.Set("ffmpeg", rig.out.filePath("missing/ffmpeg"));
    int framesKept = 0;
    rig.Render([&] {
        rig.SimulateFrames();
        process_events_until([&] { return !messages.Messages().empty(); }, 20000);
        for (QString const& name : rig.Files())
            if (name.startsWith("temp-lumora-c86f16ad3"))
                framesKept = QDir(rig.out.filePath(name)).entryList(QDir::Files).size();
        EXPECT_TRUE(AnimationManager::GetInstance()->mRenderMode) << "render mode stays until the user cancels";
        QTest::keyClick(rig.dock.GetDialogRendering(), Qt::Key_Escape);
    });
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Failed to run FFmpeg");
    EXPECT_EQ(framesKept, 30);
    EXPECT_TRUE(rig.Files().isEmpty());
}

TEST(TimelineDock, ABadSettingIsRefusedBeforeAnythingIsRenderedOrWritten)
{
    struct Case
    {
        char const* key;
        char const* value;
    } const cases[] = {{"codec", "-vf x"}, {"fps", "25;"}, {"fps", "0"}, {"filename", "../x"}, {"path", "/tmp/x"}};
    for (Case const& c : cases) {
        RenderRig rig;
        MessageCapture messages;
        rig.Set("type", "video");
        QString const out = rig.out.filePath("out");
        rig.Set("path", out);
        rig.Set(c.key, c.value);
        rig.dock.StartRender(true);
        ASSERT_EQ(messages.Messages().size(), 1u) << c.key;
        EXPECT_TRUE(messages.Messages()[0].text.contains(QStringLiteral("\"%1\"").arg(c.key))) << c.key;
        EXPECT_FALSE(AnimationManager::GetInstance()->mRenderMode) << c.key;
        EXPECT_EQ(rig.finished, 1) << c.key;
        EXPECT_FALSE(QDir(out).exists()) << c.key;
        EXPECT_FALSE(QDir("/tmp/x").exists() && QDir("/tmp/x").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).contains("anim.mp4"));
    }
}

TEST(TimelineDock, AnUnwritableFrameStopsTheRenderWithOneMessage)
{
    RenderRig rig;
    MessageCapture messages;
    ASSERT_TRUE(QDir(rig.out.path()).mkdir("anim.00005.png"));
    rig.Render([&] { rig.SimulateFrames(); });
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Can't save image " + rig.out.filePath("anim.00005.png"));
    EXPECT_FALSE(AnimationManager::GetInstance()->mRenderMode);
    EXPECT_FALSE(QFile::exists(rig.out.filePath("anim.00006.png")));
    EXPECT_EQ(rig.finished, 1);
}

TEST(TimelineDock, MinimisingTheRenderingDialogMinimisesTheWindowBehindIt)
{
    struct Row
    {
        Qt::WindowState state;
        bool windowMinimised;
    } const rows[] = {{Qt::WindowMinimized, true}, {Qt::WindowMaximized, false}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.state);
        QWidget window;
        QWidget* const previous = dialog_parent();
        set_dialog_parent(&window);
        {
            TimelineDock dock(&window);
            window.show();
            DialogRendering* const dialog = dock.GetDialogRendering();
            EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
            dialog->show();
            dialog->setWindowState(row.state);
            EXPECT_EQ(window.isMinimized(), row.windowMinimised);
        }
        set_dialog_parent(previous);
    }
}

TEST(TimelineDock, TheFrameTimeAverageKeepsTheLastFive)
{
    TimelineDock dock;
    for (float t : {10.0f, 20.0f, 30.0f, 40.0f, 50.0f})
        dock.AddFrameTime(t);
    EXPECT_FLOAT_EQ(dock.FrameTimeAverage(), 30.0f);
    dock.AddFrameTime(60.0f);
    EXPECT_FLOAT_EQ(dock.FrameTimeAverage(), 40.0f);
}

TEST(TimelineDock, APreviewKeepsTheKeyedFramesInTheCacheWithinItsMemory)
{
    struct Case
    {
        char const* name;
        qint64 cap;
        int cached;
        bool outOfMemory;
    } const cases[] = {
        {"room for all", 104857600, 11, false},
        // 64 x 48 frames of 12,320 bytes each: with room for three, the
        // oldest goes while rendering forward, as twice a frame no longer fits.
        {"room for three", 72 + 3 * (64 * 48 * 4 + 32 + 8), 2, false},
        {"no room for one", 72 + 100, 0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        RenderRig rig;
        MessageCapture messages;
        AnimationManager& a = *AnimationManager::GetInstance();
        a.mFinalRender = false;
        {
            Settings settings;
            settings.BeginGroup("animation");
            settings.setValue("memory", QString::number(c.cap));
            settings.endGroup();
        }
        rig.dock.StartRender(true);
        rig.SimulateFrames();
        EXPECT_FALSE(a.mRenderMode);
        EXPECT_EQ(a.mFrameCache.FrameCount(), c.cached);
        if (c.outOfMemory) {
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_EQ(messages.Messages()[0].text, "Not enough memory for animation.");
        } else {
            EXPECT_TRUE(messages.Messages().empty());
            for (int frame = 21 - c.cached; frame <= 20; ++frame)
                EXPECT_TRUE(a.mFrameCache.IsFrameValid(frame)) << frame;
        }
        EXPECT_TRUE(rig.Files().isEmpty()) << "a preview writes no file";
        EXPECT_EQ(rig.finished, 0);
        a.mFrameCache.Clear(false);
        Settings settings;
        settings.remove("animation");
    }
}

TEST(TimelineDock, AReportOfAPassThatEndedBeforeTheFramesPassStartedIsNotTheFrames)
{
    RenderRig rig;
    AnimationManager& a = *AnimationManager::GetInstance();
    a.mFinalRender = false;
    // The layer's last pass ran to its target before the render began.
    rig.layer->mIterations = rig.Target();
    rig.layer->mNeedsRedraw = false;
    rig.dock.StartRender(true);
    ASSERT_EQ(a.mCurrentFrame, 10);
    // Its report arrives late, after the render asked for frame 10.
    rig.dock.OnCoronaRepaintFinished(true, false, true);
    EXPECT_EQ(a.mFrameCache.FrameCount(), 0);
    EXPECT_EQ(a.mCurrentFrame, 10);
    // Frame 10's own pass: started, then finished.
    rig.dock.OnCoronaRepaintStarted();
    rig.dock.OnCoronaRepaintFinished(true, false, true);
    EXPECT_TRUE(a.mFrameCache.IsFrameValid(10));
    EXPECT_EQ(a.mCurrentFrame, 11);
    rig.dock.StartRender(false);
    a.mFrameCache.Clear(false);
}
