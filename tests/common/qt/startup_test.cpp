#include <gtest/gtest.h>

#include <QProcess>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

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
                                  "opengl check", "style",    "style sheet",    "user data",
                                  "surface format", "gestures", "main window", "command line", "event loop",
                                  "finished"};
    EXPECT_EQ(steps, expected) << errors.toStdString();

    // The first start put the user data in place.
    EXPECT_TRUE(QFileInfo(home.path() + "/data/Brushes").isDir());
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
