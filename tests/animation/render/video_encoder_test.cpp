#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include "animation/render/ffmpeg_arguments.h"
#include "animation/render/frame_files.h"
#include "animation/render/video_encoder.h"
#include "render_test_support.h"
#include "test_support.h"

namespace {

// What one encoder run ended with.
struct Outcome
{
    explicit Outcome(VideoEncoder& encoder)
    {
        QObject::connect(&encoder, &VideoEncoder::Finished, [this](bool ok, QString const& message, QString const&) {
            finished = true;
            success = ok;
            this->message = message;
        });
        QObject::connect(&encoder, &VideoEncoder::Failed, [this](QString const& message) { failures << message; });
        QObject::connect(&encoder, &VideoEncoder::Progress, [this](int frame, int pass) {
            lastFrame = frame;
            lastPass = pass;
        });
    }
    bool finished = false;
    bool success = false;
    QString message;
    QStringList failures;
    int lastFrame = -1;
    int lastPass = 0;
};

// Frames first..last of a video render into out, written as the render does.
std::unique_ptr<FrameFiles> written_frames(RenderParameters const& p, int first, int last, int width, int height)
{
    auto files = std::make_unique<FrameFiles>(p);
    EXPECT_TRUE(files->Begin());
    for (int i = first; i <= last; ++i)
        EXPECT_TRUE(files->Write(numbered_frame(i, width, height), i));
    return files;
}

// Encodes frames first..last at the size given; ffprobe's count of the video.
QString encode(RenderParameters const& p, int first, int last, int width, int height)
{
    std::unique_ptr<FrameFiles> files = written_frames(p, first, last, width, height);
    EncoderInput const input{files->InputPattern(), first, last - first + 1, files->VideoPath(), files->PassLogPrefix()};
    VideoEncoder encoder;
    Outcome outcome(encoder);
    EXPECT_TRUE(encoder.Start(ffmpeg_program(QString()), ffmpeg_passes(p, input), last - first + 1));
    EXPECT_TRUE(process_events_until([&] { return outcome.finished; }, 120000));
    EXPECT_TRUE(outcome.success) << encoder.Log().right(2000).toStdString();
    EXPECT_EQ(outcome.lastFrame, last - first + 1);
    EXPECT_EQ(outcome.lastPass, p.mTwoPass ? 2 : 1);
    QString const folder = files->FrameFolder();
    files->RemoveFrameFolder();
    EXPECT_FALSE(QDir(folder).exists()) << "the frames and the pass logs go with their folder";
    return probe_video(files->VideoPath());
}

// A stand-in encoder: a shell script that notes each run in a file.
QString stub_encoder(QTemporaryDir const& dir, QByteArray const& body)
{
    QString const path = dir.filePath("stub-ffmpeg");
    write_file(path, "#!/bin/sh\necho run >> '" + dir.filePath("runs").toUtf8() + "'\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

int runs(QTemporaryDir const& dir)
{
    return read_file(dir.filePath("runs")).count("run");
}

} // namespace

TEST(VideoEncoder, ProgressIsTheLastFrameCountInTheLog)
{
    struct Case
    {
        char const* log;
        int frame;
    } const cases[] = {
        {"frame=  120 fps=0.0 q=-1.0 size=", 120},
        {"frame=10001 fps=25", 10001},                          // no blank at five digits
        {"frame=    7 fps=0\rframe=   30 fps=0\r", 30},         // several lines in one read
        {"Input #0, image2\nframe=   12 fps\nframe=   13", 13}, // the last one counts
        {"Stream mapping: frame", -1},
        {"", -1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(VideoEncoder::LastReportedFrame(c.log), c.frame) << c.log;
}

TEST(VideoEncoder, ArgumentsAreAListThatNeverReadsTheKeyboard)
{
    RenderParameters p = render_into("/home/u/anim", true);
    EncoderInput const input{"/home/u/anim/f dir/anim.%010d.png", 3, 28, "/home/u/anim/my anim.mp4", "/tmp/log"};
    for (bool twoPass : {false, true}) {
        p.mTwoPass = twoPass;
        QList<QStringList> const passes = ffmpeg_passes(p, input);
        ASSERT_EQ(passes.size(), twoPass ? 2 : 1);
        for (QStringList const& arguments : passes) {
            EXPECT_EQ(arguments.first(), "-nostdin");
            EXPECT_TRUE(arguments.contains(input.pattern)) << "a path with a blank stays one argument";
            int const start = arguments.indexOf("-start_number");
            ASSERT_GE(start, 0);
            EXPECT_EQ(arguments.value(start + 1), "3");
            EXPECT_EQ(arguments.value(arguments.indexOf("-frames:v") + 1), "28");
        }
        EXPECT_EQ(passes.last().last(), input.output);
        if (twoPass)
            EXPECT_EQ(passes.first().mid(passes.first().size() - 6),
                      (QStringList{"-pass", "1", "-an", "-f", "null", "-"}));
    }
}

TEST(VideoEncoder, TheRealEncoderMakesVideosOfEveryFrameInOneAndTwoPasses)
{
    ASSERT_FALSE(ffmpeg_program(QString()).isEmpty()) << "ffmpeg is installed by scripts/install-deps.sh";
    QTemporaryDir out;
    RenderParameters p = render_into(out.path(), true);
    p.mTwoPass = false;
    EXPECT_EQ(encode(p, 1, 30, 64, 48), "64,48,30");
    p.mTwoPass = true;
    EXPECT_EQ(encode(p, 1, 30, 1280, 900), "1280,900,30");
    // A shorter render into the same folder: no frame of the last one joins it.
    p.mTwoPass = false;
    EXPECT_EQ(encode(p, 1, 10, 64, 48), "64,48,10");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"anim.mp4"});
}

TEST(VideoEncoder, AFailedFirstPassShowsEncodingFailedAndStartsNoSecondPass)
{
    QTemporaryDir dir;
    QString const stub = stub_encoder(dir, "echo 'frame=   30 fps=0' >&2\nexit 1\n");
    VideoEncoder encoder;
    Outcome outcome(encoder);
    ASSERT_TRUE(encoder.Start(stub, {{"-pass", "1"}, {"-pass", "2"}}, 30));
    ASSERT_TRUE(process_events_until([&] { return outcome.finished; }, 20000));
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.message, "Encoding failed");
    EXPECT_TRUE(encoder.Log().contains("frame=   30"));
    process_events_until([] { return false; }, 300);
    EXPECT_EQ(runs(dir), 1) << "no second pass";
    EXPECT_TRUE(outcome.failures.isEmpty());
}

TEST(VideoEncoder, AFirstPassThatExitsZeroIsFollowedByTheSecond)
{
    QTemporaryDir dir;
    QString const stub = stub_encoder(dir, "printf 'frame=    5 fps=0\\rframe=   12 fps=0\\r' >&2\nexit 0\n");
    VideoEncoder encoder;
    Outcome outcome(encoder);
    ASSERT_TRUE(encoder.Start(stub, {{"-pass", "1"}, {"-pass", "2"}}, 12));
    ASSERT_TRUE(process_events_until([&] { return outcome.finished; }, 20000));
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(runs(dir), 2);
    EXPECT_EQ(outcome.lastFrame, 12);
    EXPECT_EQ(outcome.lastPass, 2);
}

// On a busy machine the last progress line and the long summary after it
// come in one read: the progress still reaches the last frame.
TEST(VideoEncoder, TheLastProgressLineCountsWhenALongSummaryFollowsItInTheSameRead)
{
    QTemporaryDir dir;
    QByteArray summary;
    for (int i = 0; i < 20; ++i)
        summary += "[encoder @ 0x5581] frame I:1     Avg QP:20.00  size:  1234\\n";
    QString const stub =
        stub_encoder(dir, "printf 'frame=    1 fps=0\\r' >&2\nsleep 0.2\nprintf 'frame=   10 fps=0\\n" + summary + "' >&2\nexit 0\n");
    VideoEncoder encoder;
    Outcome outcome(encoder);
    ASSERT_TRUE(encoder.Start(stub, {{"-pass", "1"}}, 10));
    ASSERT_TRUE(process_events_until([&] { return outcome.finished; }, 20000));
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.lastFrame, 10);
}

TEST(VideoEncoder, WithoutAnEncoderTheRunFailsToStartAndTheFramesStay)
{
    QTemporaryDir out, dir;
    std::unique_ptr<FrameFiles> files = written_frames(render_into(out.path(), true), 1, 3, 8, 8);
    EXPECT_EQ(ffmpeg_program(dir.filePath("missing/ffmpeg")), QString());
    for (QString const& program : {QString(), dir.filePath("missing/ffmpeg")}) {
        VideoEncoder encoder;
        Outcome outcome(encoder);
        encoder.Start(program, {{"-nostdin"}}, 3);
        ASSERT_TRUE(process_events_until([&] { return !outcome.failures.isEmpty(); }, 20000)) << program.toStdString();
        EXPECT_EQ(outcome.failures, QStringList{"Failed to run FFmpeg"});
        EXPECT_FALSE(outcome.finished);
        EXPECT_FALSE(encoder.IsRunning());
    }
    EXPECT_TRUE(QFile::exists(files->FramePath(3)));
}

TEST(VideoEncoder, CancelEndsAnEncoderThatIgnoresBeingAskedAndStartsNoSecondPass)
{
    QTemporaryDir dir;
    QString const stub = stub_encoder(dir, "trap '' TERM\necho 'frame=    1' >&2\nwhile :; do sleep 0.05; done\n");
    VideoEncoder encoder;
    encoder.mTerminateWaitMs = 300;
    Outcome outcome(encoder);
    ASSERT_TRUE(encoder.Start(stub, {{"-pass", "1"}, {"-pass", "2"}}, 30));
    ASSERT_TRUE(process_events_until([&] { return outcome.lastFrame == 1; }, 20000));
    qint64 const pid = encoder.ProcessId();
    ASSERT_GT(pid, 0);
    encoder.Cancel();
    EXPECT_FALSE(encoder.IsRunning());
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the process is gone";
    process_events_until([] { return false; }, 300);
    EXPECT_FALSE(outcome.finished) << "a cancelled run reports nothing";
    EXPECT_EQ(runs(dir), 1) << "no second pass";
}
