#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>

#include "common/qt/main_window/command_line.h"
#include "common/qt/dialogs/dialog_question.h"
#include "debug/dbg.h"
#include "common/qt/main_window_rig.h"
#include "message_capture.h"
#include "settings/application_info.h"
#include "test_support.h"

namespace {

constexpr int kWaitMs = 120000;

using Engine = AquarelleEngineType::Enum;

// A pointer recording for a canvas of width x height: the header, then the
// samples, each "x y prevX prevY pressX pressY moved buttons".
QByteArray recording(int width, int height, QList<QByteArray> const& samples)
{
    QByteArray text = QByteArray::number(width) + " " + QByteArray::number(height) + " 0 0 1 1 1 1 0 0\n";
    for (QByteArray const& sample : samples)
        text += sample + "\n";
    return text;
}

} // namespace

TEST(CommandLine, ParseArgsTable)
{
    QTemporaryDir dir;
    QString const existing = dir.path() + "/picture.png";
    write_file(existing, "not read here");
    QString const missing = dir.path() + "/missing.png";
    QString const second = dir.path() + "/second.vel";
    write_file(second, "not read here");
    QString const prog = "/usr/bin/vellora";

    struct Row
    {
        char const* what;
        QStringList arguments;
        QString startupFile;
        QStringList otherFiles;
        bool replay;
        QString replayFile;
        bool disableDebug;
        Engine engine;
    };
    Engine const none = AquarelleEngineType::ENGINE_NONE;
    Engine const cpp = AquarelleEngineType::ENGINE_CPP;
    Engine const simdmp = AquarelleEngineType::ENGINE_SIMDMP;
    Row const rows[] = {
        {"no argument", {prog}, "", {}, false, "", false, none},
        {"the program path is no file", {existing}, "", {}, false, "", false, none},
        {"a lone existing file", {prog, existing}, existing, {}, false, "", false, none},
        {"a lone missing file is still the one asked for", {prog, missing}, missing, {}, false, "", false, none},
        {"a file before -disable-debug", {prog, existing, "-disable-debug"}, existing, {}, false, "", true, none},
        {"a file after -disable-debug", {prog, "-disable-debug", existing}, existing, {}, false, "", true, none},
        {"a file before -fluid-engine", {prog, existing, "-fluid-engine", "cpp"}, existing, {}, false, "", false, cpp},
        {"a file after -fluid-engine", {prog, "-fluid-engine", "cpp", existing}, existing, {}, false, "", false, cpp},
        {"a file before -replay-mouse", {prog, existing, "-replay-mouse", "rec.txt"}, existing, {}, true, "rec.txt",
         false, none},
        {"a file after -replay-mouse", {prog, "-replay-mouse", "rec.txt", existing}, existing, {}, true, "rec.txt",
         false, none},
        {"a file between options", {prog, "-disable-debug", existing, "-fluid-engine", "simdmp"}, existing, {}, false, "",
         true, simdmp},
        {"two files: the first is opened", {prog, existing, second}, existing, {second}, false, "", false, none},
        {"three files among options", {prog, missing, "-disable-debug", existing, second}, missing, {existing, second},
         false, "", true, none},
        {"the recording is no start-up file", {prog, "-replay-mouse", existing}, "", {}, true, existing, false, none},
        {"an engine's value is no start-up file", {prog, "-fluid-engine", existing}, "", {}, false, "", false, none},
        {"an unknown option is no file", {prog, "-verbose", existing}, existing, {}, false, "", false, none},
        {"-disable-debug alone", {prog, "-disable-debug"}, "", {}, false, "", true, none},
        {"-replay-mouse with its file", {prog, "-replay-mouse", "rec.txt"}, "", {}, true, "rec.txt", false, none},
        {"-replay-mouse last is skipped", {prog, "-replay-mouse"}, "", {}, false, "", false, none},
        {"options are case-sensitive", {prog, "-Replay-Mouse", "rec.txt", "-DISABLE-DEBUG"}, "rec.txt", {}, false, "",
         false, none},
        {"-fluid-engine cpp", {prog, "-fluid-engine", "cpp"}, "", {}, false, "", false, cpp},
        {"-fluid-engine opencl", {prog, "-fluid-engine", "opencl"}, "", {}, false, "", false,
         AquarelleEngineType::ENGINE_OPENCL},
        {"a later engine wins", {prog, "-fluid-engine", "cpp", "-fluid-engine", "simdmp"}, "", {}, false, "", false,
         simdmp},
        {"an unknown engine selects nothing", {prog, "-fluid-engine", "CPP"}, "", {}, false, "", false, none},
        {"an unknown engine keeps the earlier choice", {prog, "-fluid-engine", "cpp", "-fluid-engine", "gpu"}, "", {},
         false, "", false, cpp},
        {"-fluid-engine last changes nothing", {prog, "-fluid-engine"}, "", {}, false, "", false, none},
        {"an option's value is taken whatever it is", {prog, "-fluid-engine", "-replay-mouse", "rec.txt"}, "rec.txt", {},
         false, "", false, none},
        {"everything together", {prog, "-disable-debug", "-replay-mouse", "a.txt", "-fluid-engine", "simdmp"}, "", {},
         true, "a.txt", true, simdmp},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        CommandLine const options = parse_command_line(row.arguments);
        EXPECT_EQ(options.startupFile, row.startupFile);
        EXPECT_EQ(options.otherFiles, row.otherFiles);
        EXPECT_EQ(options.replayMouse, row.replay);
        EXPECT_EQ(options.replayFile, row.replayFile);
        EXPECT_EQ(options.disableDebug, row.disableDebug);
        EXPECT_EQ(options.engine, row.engine);
    }
}

TEST(CommandLine, TheWindowKeepsTheStartupFileAndSwitchesTheDebugStatisticsOff)
{
    QTemporaryDir dir;
    QString const existing = dir.path() + "/picture.png";
    write_file(existing, "x");
    {
        WindowRig rig;
        rig.window->ParseArgs({"vellora", existing});
        EXPECT_EQ(rig.window->GetStartupFile(), existing);
    }
    ASSERT_TRUE(Dbg::GetInstance().IsEnabled());
    {
        WindowRig rig;
        rig.window->ParseArgs({"vellora", "-disable-debug"});
        EXPECT_TRUE(rig.window->GetStartupFile().isEmpty());
        EXPECT_FALSE(Dbg::GetInstance().IsEnabled());
        Dbg::GetInstance().SetEnabled(true);
    }
    // An option beside the file takes neither from the other.
    WindowRig rig;
    rig.window->ParseArgs({"vellora", "-disable-debug", existing});
    EXPECT_EQ(rig.window->GetStartupFile(), existing);
    EXPECT_FALSE(Dbg::GetInstance().IsEnabled());
    Dbg::GetInstance().SetEnabled(true);
}

// Once the window is up: the first file is opened (a missing one says so),
// the others are named in a message.
TEST(CommandLine, TheFirstFileGivenIsOpenedAndTheOthersAreNamed)
{
    Settings().setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
    QTemporaryDir dir;
    QString const missing = dir.path() + "/missing.vel";
    QString const second = dir.path() + "/second.vel";
    QString const third = dir.path() + "/third.png";
    write_file(second, "x");
    MessageCapture messages;
    WindowRig rig(false, PainterFactory(), true);
    auto* const offer = new CountingDialog(rig.window.get());
    rig.window->SetDialogNewArtwork(offer);
    rig.window->ParseArgs({"vellora", missing, "-disable-debug", second, third});
    Dbg::GetInstance().SetEnabled(true);
    rig.window->show();
    rig.canvas->SetUpCore(true);
    ASSERT_TRUE(messages.WaitFor(2, kWaitMs));
    QStringList texts;
    for (MessageCapture::Message const& message : messages.Messages())
        texts << message.text;
    EXPECT_TRUE(texts.contains(QString("File does not exist: '%1'.").arg(QFileInfo(missing).absoluteFilePath())))
        << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(
        QString("Only one file is opened at start: '%1'.\n\nNot opened: '%2', '%3'.").arg(missing, second, third)))
        << texts.join(" | ").toStdString();
    process_events_until([] { return false; }, 200);
    EXPECT_EQ(offer->mRuns, 0) << "no new-artwork offer in front of the file asked for";
}

namespace {

void mark_tutorial_shown()
{
    Settings settings;
    settings.setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
}

// A left-button stroke across a 160 x 120 canvas, with pointer rests before
// and after.
QByteArray stroke_recording()
{
    return recording(160, 120,
                     {"40 60 40 60 40 60 0 0", "40 60 40 60 40 60 0 1", "60 62 40 60 40 60 1 1",
                      "80 64 60 62 40 60 1 1", "100 66 80 64 40 60 1 1", "120 68 100 66 40 60 1 1",
                      "120 68 120 68 40 60 1 0", "120 68 120 68 40 60 0 0"});
}

} // namespace

TEST(CommandLine, AReplayRunsTheRecordingWithTheChosenEngineThenClosesTheWindowWithoutAsking)
{
    mark_tutorial_shown();
    QTemporaryDir dir;
    QString const file = dir.path() + "/stroke.rec";
    write_file(file, stroke_recording());
    MessageCapture messages;
    int questions = 0;
    DialogQuestion::Answerer const previous = DialogQuestion::SetAnswerer([&questions](DialogQuestion const&) {
        ++questions;
        return int(DialogQuestion::Cancel);
    });
    PainterWindowRig<> rig;
    MainWindow& window = *rig.window;
    PainterAquarelle* const painter = rig.painter();
    std::atomic<int> presses{0}, strokes{0};
    QObject::connect(painter, &PainterQtInterface::MouseClicked, painter, [&] { ++presses; }, Qt::DirectConnection);
    QObject::connect(painter, &PainterQtInterface::DrawingStarted, painter, [&] { ++strokes; }, Qt::DirectConnection);
    // Unsaved work at the first pass, which a close would ask about.
    painter->ExecBeforeMainLoop([painter] { painter->SetIsSaved(false); }, true);
    // The set-up paints with the plain engine family; the option asks for
    // the SIMD one before the replay's first step.
    window.ParseArgs({"vellora", "-fluid-engine", "simdmp", "-replay-mouse", file});
    ASSERT_TRUE(rig.ShowAndWaitForCore());
    ASSERT_TRUE(process_events_until([&] { return !window.isVisible(); }, kWaitMs));
    DialogQuestion::SetAnswerer(previous);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(window.GetExitCode(), 0);
    rig.Run([] {});
    EXPECT_FALSE(painter->mIsSaved);
    EXPECT_EQ(painter->GetBrushManagerAquarelle()->GetEngineType(), AquarelleEngineType::ENGINE_SIMDMP);
    EXPECT_EQ(painter->GetStrokeSession()->GetReplay().GetSteps(), 9)
        << "eight samples and the step that ends the replay";
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(strokes, 1) << "the recorded press starts a stroke";
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(CommandLine, AnUnreadableRecordingIsReportedAndTheWindowClosesWithAFailureCode)
{
    mark_tutorial_shown();
    QTemporaryDir dir;
    struct Row
    {
        char const* what;
        QString file;
        QByteArray content;
        QString message;
    };
    Row const rows[] = {
        {"missing", dir.path() + "/missing.rec", QByteArray(),
         "Unable to open the pointer recording '" + dir.path() + "/missing.rec'."},
        {"damaged", dir.path() + "/damaged.rec", "160 120 0 0 1 1 1 1 0\n",
         "The pointer recording is damaged at line 1: bad header."},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.content.isNull())
            write_file(row.file, row.content);
        MessageCapture messages;
        PainterWindowRig<> rig;
        rig.window->ParseArgs({"vellora", "-replay-mouse", row.file});
        ASSERT_TRUE(rig.ShowAndWaitForCore());
        ASSERT_TRUE(process_events_until([&] { return !rig.window->isVisible(); }, kWaitMs));
        EXPECT_EQ(rig.window->GetExitCode(), 1);
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Warning);
        EXPECT_EQ(messages.Messages()[0].text, row.message);
    }
}

// The program itself, as a user starts it: the replay runs and the program
// ends by itself with code 0.
TEST(CommandLine, TheProgramReplaysARecordingAndExitsWithCodeZero)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QString const file = home.path() + "/stroke.rec";
    write_file(file, stroke_recording());
    {
        // A returning user with the new-artwork offer on, as by default: an
        // offer left up behind the window the replay closed kept the program
        // running.
        QSettings settings(home.path() + "/config/" + QCoreApplication::organizationName() + "/"
                               + ApplicationInfoBase::GetProductName() + ".conf",
                           QSettings::IniFormat);
        settings.setValue("tutorial/shown_v" + ApplicationInfoBase::GetVersionString(), true);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/share");
    env.insert("VELLORA_DATA_DIR", home.path() + "/data");
    env.insert("VELLORA_RESOURCES_DIR", VELLORA_SOURCE_RESOURCES);
    env.remove("VELLORA_STARTUP_CHECK");

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(VELLORA_PROGRAM, {"-replay-mouse", file});
    bool const finished = program.waitForFinished(kWaitMs);
    if (!finished) {
        program.kill();
        program.waitForFinished(30000);
    }
    QString const errors = QString::fromUtf8(program.readAllStandardError());
    ASSERT_TRUE(finished) << errors.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("MouseRecorder replaying finished (time:")) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/data/AutoSave")) << "a normal end leaves no auto-save copy";
}
