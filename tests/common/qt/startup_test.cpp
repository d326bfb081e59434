#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>

// Runs the built program with the start-up check: it must go through the
// start-up steps in their order, quit once its event loop runs, and exit 0.
TEST(Startup, ProgramRunsTheStartUpStepsInOrderAndQuitsCleanly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELLORA_STARTUP_CHECK", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("VELLORA_DATA_DIR", home.path() + "/data");
    env.insert("VELLORA_RESOURCES_DIR", VELLORA_SOURCE_RESOURCES);

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(VELLORA_PROGRAM, QStringList());
    ASSERT_TRUE(program.waitForFinished(120000)) << program.errorString().toStdString();
    QString const errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();

    QStringList steps;
    QRegularExpression const step("^start-up: (.*)$", QRegularExpression::MultilineOption);
    for (auto it = step.globalMatch(errors); it.hasNext();)
        steps << it.next().captured(1);
    QStringList const expected = {"identity",   "locale",     "threads",        "application",
                                  "opengl check", "style",    "style sheet",    "splash screen", "user data",
                                  "language",     "surface format", "gestures", "main window", "command line", "event loop",
                                  "finished"};
    EXPECT_EQ(steps, expected) << errors.toStdString();

    // The first start put the user data in place.
    EXPECT_TRUE(QFileInfo(home.path() + "/data/Brushes").isDir());
}

// A catalogue whose translation lengths send the reader far before the
// file killed the program before its window showed, at every start.
TEST(Startup, ADamagedCatalogueInTheDataFolderIsSetAsideAndTheWindowShows)
{
    QFile source(QString(VELLORA_TEST_CATALOGUES) + "/de_3.lang");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // Every translation of the message block made to claim 0xf0000000 bytes:
    // read as a signed length, a step back by a quarter of the address space.
    int const messages = bytes.indexOf(QByteArray::fromHex("69000000")) + 5;
    ASSERT_GT(messages, 16);
    int const end = messages + int(qFromBigEndian<quint32>(bytes.constData() + messages - 4));
    int damaged = 0;
    for (int at = messages; at + 5 <= end;) {
        auto const tag = static_cast<unsigned char>(bytes[at]);
        if (tag == 1) {
            ++at;
            continue;
        }
        quint32 const length = qFromBigEndian<quint32>(bytes.constData() + at + 1);
        if (tag == 3) {
            qToBigEndian(quint32(0xf0000000u), bytes.data() + at + 1);
            ++damaged;
        }
        at += 5 + int(length);
    }
    ASSERT_EQ(damaged, 4);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir().mkpath(home.path() + "/data/Languages");
    QFile planted(home.path() + "/data/Languages/de.lang");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write(bytes);
    planted.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELLORA_STARTUP_CHECK", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("VELLORA_DATA_DIR", home.path() + "/data");
    env.insert("VELLORA_RESOURCES_DIR", VELLORA_SOURCE_RESOURCES);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(VELLORA_PROGRAM, QStringList());
    ASSERT_TRUE(program.waitForFinished(120000)) << program.errorString().toStdString();
    QString const errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("start-up: main window") && errors.contains("start-up: event loop"))
        << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/data/Languages/de.lang"));
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/data/Languages/de.lang.broken"));
}

// A FIFO in place of the keyboard set, the stored gallery configuration or
// the settings file held the start in open() with no window. The start goes
// through with FIFOs in place of the files it reads, and sets aside the
// settings file.
TEST(Startup, FifosInPlaceOfTheFilesTheStartReadsHoldNothingUp)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QStringList const planted = {"/config/Dunmere/Vellora.conf", "/data/Data/data.tpg",
                                 "/data/Keyboard/keyboard_active.xml", "/data/Colors/default.colors",
                                 "/data/Colors/paper.colors"};
    for (QString const& file : planted) {
        QString const path = home.path() + file;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELLORA_STARTUP_CHECK", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("VELLORA_DATA_DIR", home.path() + "/data");
    env.insert("VELLORA_RESOURCES_DIR", VELLORA_SOURCE_RESOURCES);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(VELLORA_PROGRAM, QStringList());
    bool const finished = program.waitForFinished(120000);
    if (!finished) {
        program.kill();
        program.waitForFinished(30000);
    }
    QString const errors = QString::fromUtf8(program.readAllStandardError());
    ASSERT_TRUE(finished) << "the start waited on a FIFO:\n" << errors.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("start-up: event loop")) << errors.toStdString();
    EXPECT_TRUE(QFileInfo(home.path() + "/config/Dunmere/Vellora.conf").isFile());
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/config/Dunmere/Vellora.conf.damaged"));
}

TEST(Startup, WithoutTheCheckNoStepIsReported)
{
    // The check is the only way the steps show: a normal start is quiet. Run
    // the check's opposite briefly by killing the program once it runs.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("VELLORA_STARTUP_CHECK");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("VELLORA_DATA_DIR", home.path() + "/data");
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(VELLORA_PROGRAM, QStringList());
    ASSERT_TRUE(program.waitForStarted(30000));
    EXPECT_FALSE(program.waitForFinished(3000)); // it keeps running
    program.kill();
    program.waitForFinished(30000);
    EXPECT_FALSE(QString::fromUtf8(program.readAllStandardError()).contains("start-up:"));
}

namespace {

struct Output
{
    int exitCode = -1;
    QStringList out;
    QStringList err;
};

// The start-up check run of the built program with the arguments, in a
// fresh home.
Output run_startup_check(QStringList const& arguments)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELLORA_STARTUP_CHECK", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("QT_LOGGING_RULES");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    // Made private, so the platform has nothing to say about it.
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("VELLORA_DATA_DIR", home.path() + "/data");
    env.insert("VELLORA_RESOURCES_DIR", VELLORA_SOURCE_RESOURCES);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(VELLORA_PROGRAM, arguments);
    Output result;
    if (!program.waitForFinished(120000))
        return result;
    result.exitCode = program.exitCode();
    result.out = QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    result.err = QString::fromUtf8(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return result;
}

QStringList matching(QStringList const& lines, QString const& prefix)
{
    QStringList found;
    for (QString const& line : lines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

} // namespace

// The program's notes to its developers: timing lines, debug lines,
// statistics tables and the debug singleton's goodbye.
TEST(Startup, WithDisableDebugOnlyTheStepsAndTheWarningsAreWritten)
{
    Output const noisy = run_startup_check({});
    Output const quiet = run_startup_check({"-disable-debug"});
    ASSERT_EQ(noisy.exitCode, 0) << noisy.err.join('\n').toStdString();
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err.join('\n').toStdString();
    ASSERT_FALSE(noisy.out.filter(" duration: ").isEmpty()) << "no timing line to silence";
    ASSERT_TRUE(noisy.err.contains("Dbg destructor")) << noisy.err.join('\n').toStdString();

    EXPECT_EQ(quiet.out, QStringList()) << "standard output carries only notes";
    QRegularExpression const note(R"(Timer t\d| duration: | avg: |^SUM |^\[ *\d+\.\d\d\] |^Dbg destructor$|statistics)");
    for (QString const& line : quiet.err)
        EXPECT_FALSE(note.match(line).hasMatch()) << line.toStdString();
    EXPECT_EQ(matching(quiet.err, "start-up: "), matching(noisy.err, "start-up: "));
    // The warnings stay, the missing-OpenGL one among them where it applies.
    EXPECT_EQ(matching(quiet.err, "WARNING: "), matching(noisy.err, "WARNING: "));
}

TEST(Startup, NoLineNamesAPathOfTheMachineTheProgramWasBuiltOn)
{
    Output const run = run_startup_check({});
    ASSERT_EQ(run.exitCode, 0) << run.err.join('\n').toStdString();
    QRegularExpression const absolute(R"((^|[\s:'"(=])/[\w.+-]+/)");
    QRegularExpression const location(R"(^([^:\s]+):(\w+|operator\(\))\(\): Timer )");
    int located = 0;
    for (QString const& line : run.out + run.err) {
        EXPECT_FALSE(absolute.match(line).hasMatch()) << line.toStdString();
        QRegularExpressionMatch const m = location.match(line);
        if (m.hasMatch()) {
            ++located;
            EXPECT_TRUE(m.captured(1).startsWith("src/")) << line.toStdString();
        }
    }
    EXPECT_GT(located, 0);
}

// Every start wrote nine warnings of slots named after controls the form's
// pass found no control for (built after it, and connected by hand). A quiet
// start now leaves the warnings that matter alone in the log.
TEST(Startup, AQuietStartWritesNoWarningOfASlotWithoutItsControl)
{
    Output const run = run_startup_check({"-disable-debug"});
    ASSERT_EQ(run.exitCode, 0) << run.err.join('\n').toStdString();
    ASSERT_TRUE(run.err.contains("start-up: finished")) << run.err.join('\n').toStdString();
    for (QString const& line : run.out + run.err)
        EXPECT_FALSE(line.contains("connectSlotsByName") || line.contains("No matching signal")) << line.toStdString();
}

// --help and --version started the window (unknown options were dropped).
// They print and end before anything starts: no start-up step, no data
// folder. Every other argument goes on to start the program, an option's
// value among them even when it reads like --help.
TEST(Startup, HelpAndVersionPrintAndEndBeforeAnythingStarts)
{
    struct Row
    {
        QStringList arguments;
        enum { Usage, Version, Starts } does;
    };
    Row const rows[] = {
        {{"--help"}, Row::Usage},
        {{"-h"}, Row::Usage},
        {{"--version"}, Row::Version},
        {{"picture.png", "-disable-debug", "--help"}, Row::Usage},
        {{"--help", "--version"}, Row::Usage},
        {{"-disable-debug", "--version"}, Row::Version},
        // The engine's name: no engine of that name, and no option either.
        {{"-fluid-engine", "--version"}, Row::Starts},
        {{"--helpme", "-disable-debug"}, Row::Starts},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELLORA_STARTUP_CHECK", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("VELLORA_DATA_DIR", home.path() + "/data");
        env.insert("VELLORA_RESOURCES_DIR", VELLORA_SOURCE_RESOURCES);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(VELLORA_PROGRAM, row.arguments);
        ASSERT_TRUE(program.waitForFinished(120000)) << program.errorString().toStdString();
        QString const out = QString::fromUtf8(program.readAllStandardOutput());
        QString const errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
        if (row.does == Row::Starts) {
            EXPECT_TRUE(errors.contains("start-up: finished")) << errors.toStdString();
            EXPECT_FALSE(out.contains("Usage:") || out.contains("Vellora 1.5.2")) << out.toStdString();
            EXPECT_TRUE(QFileInfo(home.path() + "/data/Brushes").isDir());
            // Without OpenGL the warning says what happens: the start goes on.
            for (QString const& line : errors.split('\n'))
                if (line.contains("OpenGL"))
                    EXPECT_EQ(line.toStdString(), "WARNING: This system has no OpenGL support; Vellora starts without it.");
            continue;
        }
        EXPECT_EQ(errors.toStdString(), "");
        EXPECT_FALSE(QFileInfo::exists(home.path() + "/data")) << "the user data was installed";
        EXPECT_FALSE(QFileInfo::exists(home.path() + "/config")) << "the settings were opened";
        if (row.does == Row::Version) {
            EXPECT_EQ(out.toStdString(), "Vellora 1.5.2\n");
        } else {
            QStringList const lines = out.split('\n');
            EXPECT_EQ(lines.value(0).toStdString(), "Usage: vellora [options] [FILE]");
            for (char const* option : {"-replay-mouse FILE", "-disable-debug", "-fluid-engine NAME", "--help",
                                       "--version"})
                EXPECT_TRUE(out.contains(option)) << option << "\n" << out.toStdString();
            EXPECT_TRUE(out.contains("cpp, simdmp or opencl")) << out.toStdString();
        }
    }
}
