#include <gtest/gtest.h>

#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "parameters/diagnostics.h"
#include "parameters/qmutex_log.h"
#include "parameters/scoped_guard.h"

namespace {

// Whether another thread can take the mutex right now.
bool free_for_other_thread(QMutexLog& m)
{
    bool got = false;
    std::thread t([&] {
        got = m.tryLock();
        if (got)
            m.unlock();
    });
    t.join();
    return got;
}

TEST(QMutexLog, KeepsNameAndRecursionMode)
{
    struct Row { char const* name; QMutex::RecursionMode mode; };
    Row const rows[] = {
        {"Callbacks_mutex", QMutex::Recursive},
        {"Painter_pause_mutex", QMutex::NonRecursive},
        {"", QMutex::Recursive},
    };
    for (Row const& r : rows) {
        QMutexLog m(r.name, r.mode);
        EXPECT_EQ(m.mName, QString(r.name));
        EXPECT_EQ(m.isRecursive(), r.mode == QMutex::Recursive) << r.name;
        // A non-recursive mutex refuses a second lock from its holder.
        m.lock();
        bool const again = m.tryLock();
        EXPECT_EQ(again, r.mode == QMutex::Recursive) << r.name;
        if (again)
            m.unlock();
        m.unlock();
    }
}

TEST(QMutexLog, RecursiveMutexIsFreeOnlyAfterAsManyUnlocks)
{
    QMutexLog m("MainLoopMutex", QMutex::Recursive);
    m.lock();
    m.lock();
    EXPECT_FALSE(free_for_other_thread(m));
    m.unlock();
    EXPECT_FALSE(free_for_other_thread(m));
    m.unlock();
    EXPECT_TRUE(free_for_other_thread(m));
}

TEST(QMutexLog, WorksWithWaitCondition)
{
    QMutexLog m("PainterMainLoopEnd_mutex", QMutex::NonRecursive);
    QWaitCondition cond;
    bool ready = false;
    QThread* t = QThread::create([&] {
        QMutexLocker lock(&m);
        ready = true;
        cond.wakeAll();
    });
    {
        QMutexLocker lock(&m);
        t->start();
        while (!ready)
            ASSERT_TRUE(cond.wait(&m, 5000));
    }
    t->wait();
    delete t;
    EXPECT_TRUE(ready);
}

TEST(QMutexLog, TwoMutexLockOnTheSameMutexHoldsItTwice)
{
    QMutexLog m("Parameters_mutex", QMutex::Recursive);
    std::lock<QMutexLog, QMutexLog>(m, m);
    EXPECT_FALSE(free_for_other_thread(m));
    m.unlock();
    EXPECT_FALSE(free_for_other_thread(m));
    m.unlock();
    EXPECT_TRUE(free_for_other_thread(m));
}

TEST(QMutexLog, TwoThreadsTakingAPairInOppositeOrderBothFinish)
{
    QMutexLog a("Parameters_mutex", QMutex::Recursive);
    QMutexLog b("Parameters_mutex", QMutex::Recursive);
    int shared = 0;
    auto work = [&shared](QMutexLog& first, QMutexLog& second) {
        for (int i = 0; i < 10000; ++i) {
            std::lock<QMutexLog, QMutexLog>(first, second);
            ++shared;
            second.unlock();
            first.unlock();
        }
    };
    std::thread t1(work, std::ref(a), std::ref(b));
    std::thread t2(work, std::ref(b), std::ref(a));
    t1.join();
    t2.join();
    EXPECT_EQ(shared, 20000);
    EXPECT_TRUE(free_for_other_thread(a));
    EXPECT_TRUE(free_for_other_thread(b));
}

TEST(ScopedGuard, RunsOnEveryWayOutInReverseOrder)
{
    std::vector<std::string> log;
    auto early_return = [&log](bool leave) {
        ScopedGuard g([&log] { log.push_back("early"); });
        if (leave)
            return;
        log.push_back("body");
    };
    early_return(true);
    EXPECT_EQ(log, (std::vector<std::string>{"early"}));

    log.clear();
    {
        ScopedGuard outer([&log] { log.push_back("outer"); });
        ScopedGuard inner([&log] { log.push_back("inner"); });
        log.push_back("body");
    }
    EXPECT_EQ(log, (std::vector<std::string>{"body", "inner", "outer"}));
}

TEST(ScopedGuard, RunsBeforeAnExceptionLeavesTheBlock)
{
    std::vector<std::string> log;
    try {
        ScopedGuard outer([&log] { log.push_back("outer"); });
        ScopedGuard inner([&log] { log.push_back("inner"); });
        throw std::runtime_error("boom");
    } catch (std::runtime_error const& e) {
        log.push_back(e.what());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer", "boom"}));
}

TEST(Diagnostics, IostreamMutexIsOneRecursiveNamedMutex)
{
    EXPECT_EQ(&iostream_mutex(), &iostream_mutex());
    EXPECT_EQ(iostream_mutex().mName, QString("iostream_mutex"));
    EXPECT_TRUE(iostream_mutex().isRecursive());
}

TEST(Diagnostics, TimingLineTable)
{
    using namespace std::chrono;
    struct Row { nanoseconds elapsed; char const* tag; std::string expected; };
    Row const rows[] = {
        {milliseconds(25), "(): Timer t1", "src/x.cpp:Update(): Timer t1 duration: 0.025 FPS: 40"},
        {milliseconds(500), "(): Timer t12b", "src/x.cpp:Update(): Timer t12b duration: 0.5 FPS: 2"},
        {nanoseconds(0), "(): Timer t38", "src/x.cpp:Update(): Timer t38 duration: 0 FPS: inf"},
        {seconds(3), "(): Timer t6e", "src/x.cpp:Update(): Timer t6e duration: 3 FPS: 0.333333"},
    };
    for (Row const& r : rows) {
        steady_clock::time_point const start = steady_clock::now();
        float const s = elapsed_seconds(start, start + duration_cast<steady_clock::duration>(r.elapsed));
        EXPECT_EQ(timing_line("src/x.cpp", "Update", r.tag, s), r.expected);
    }
}

// Where the build ran must not show in what the program writes.
TEST(Diagnostics, SourceLocationsAreNamedWithinTheRepository)
{
    struct Row { char const* recorded; char const* named; };
    Row const rows[] = {
        {"/home/builder/work/vellora/src/common/qt/canvas/glwidget.cpp", "src/common/qt/canvas/glwidget.cpp"},
        {"../../../../../src/common/painter/painter.cpp", "src/common/painter/painter.cpp"},
        {"src/fluid/fluid.cpp", "src/fluid/fluid.cpp"},
        {"/usr/src/vellora/src/undo/actions.cpp", "src/undo/actions.cpp"},
        {"/build/vellora/tests/debug/dbg_test.cpp", "tests/debug/dbg_test.cpp"},
        {"/build/vellora/bench/fluid_bench.cpp", "bench/fluid_bench.cpp"},
        {"/opt/elsewhere/mysrc/generated.cpp", "generated.cpp"},
        {"/build/resources/qrc_canvas.cpp", "qrc_canvas.cpp"},
        {"plain.cpp", "plain.cpp"},
        {"", ""},
    };
    for (Row const& r : rows)
        EXPECT_STREQ(source_location(r.recorded), r.named) << r.recorded;
    EXPECT_EQ(timing_line("/home/builder/vellora/src/x.cpp", "Update", "(): Timer t1", 0.5f),
              "src/x.cpp:Update(): Timer t1 duration: 0.5 FPS: 2");
}

// "-disable-debug" and a logging rule each silence the timing lines; a
// rule for another kind of note leaves them alone.
TEST(Diagnostics, TimingLinesFollowTheSwitchAndTheirLoggingCategory)
{
    struct Row { bool notes; char const* rules; bool written; };
    Row const rows[] = {
        {true, "", true},
        {false, "", false},
        {true, "vellora.timing.debug=false", false},
        {true, "vellora.*=false", false},
        {true, "vellora.statistics.debug=false\nvellora.debug.debug=false", true},
        {false, "vellora.timing.debug=true", false},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.rules);
        set_developer_notes_enabled(r.notes);
        QLoggingCategory::setFilterRules(QString::fromLatin1(r.rules));
        std::ostringstream out;
        print_timing_line(out, "src/x.cpp", "Update", "(): Timer t1", 0.025f);
        EXPECT_EQ(!out.str().empty(), r.written) << out.str();
        EXPECT_EQ(developer_notes_enabled(lcTiming()), r.written);
    }
    set_developer_notes_enabled(true);
    QLoggingCategory::setFilterRules(QString());
    // Warnings are no notes.
    set_developer_notes_enabled(false);
    testing::internal::CaptureStderr();
    print_warning("still written");
    set_developer_notes_enabled(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: still written\n");
}

TEST(Diagnostics, TimingLineNamesTheCallingFunction)
{
    std::ostringstream captured;
    std::streambuf* const old = std::cout.rdbuf(captured.rdbuf());
    auto const start = std::chrono::steady_clock::now();
    PRINT_TIMING_LINE("t2a", start);
    [&] { PRINT_TIMING_LINE("t3", start); }();
    std::cout.rdbuf(old);

    QString const text = QString::fromStdString(captured.str());
    QStringList const lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << captured.str();
    QRegularExpression const body("^tests/parameters/mutex_and_diagnostics_test\\.cpp:(\\w+|operator\\(\\))\\(\\): Timer (t\\d+[a-z]*) "
                                  "duration: [-0-9.e+]+ FPS: ([-0-9.e+]+|inf)$");
    auto const first = body.match(lines[0]);
    auto const second = body.match(lines[1]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    ASSERT_TRUE(second.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(first.captured(1), "TestBody");
    EXPECT_EQ(first.captured(2), "t2a");
    EXPECT_EQ(second.captured(1), "operator()");
    EXPECT_TRUE(text.endsWith('\n'));
}

TEST(Diagnostics, ConcurrentWritersProduceWholeLines)
{
    std::ostringstream out;
    int const perThread = 2000;
    auto writer = [&out](char const* function) {
        for (int i = 0; i < perThread; ++i)
            print_timing_line(out, "/src/painter/painter.cpp", function, "(): Timer t7", 0.025f);
    };
    std::thread a(writer, "MainLoop");
    std::thread b(writer, "operator()");
    a.join();
    b.join();

    std::istringstream in(out.str());
    std::string line;
    int mainLoop = 0, lambda = 0;
    while (std::getline(in, line)) {
        if (line == "src/painter/painter.cpp:MainLoop(): Timer t7 duration: 0.025 FPS: 40")
            ++mainLoop;
        else if (line == "src/painter/painter.cpp:operator()(): Timer t7 duration: 0.025 FPS: 40")
            ++lambda;
        else
            ADD_FAILURE() << "torn line: " << line;
    }
    EXPECT_EQ(mainLoop, perThread);
    EXPECT_EQ(lambda, perThread);
}

TEST(Diagnostics, WarningsAndErrorsGoToStandardErrorWhole)
{
    std::ostringstream captured;
    std::streambuf* const old = std::cerr.rdbuf(captured.rdbuf());
    print_warning("Cannot copy Fluid layers from itself");
    print_error("Failed to copy state");
    {
        // A report holds the mutex across its lines; the mutex is recursive.
        QMutexLocker lock(&iostream_mutex());
        write_diagnostic(std::cerr, "a avg: 1 min: 1 max: 1 sum: 1 count: 1\nb avg: 2 min: 2 max: 2 sum: 2 count: 1");
    }
    std::cerr.rdbuf(old);
    EXPECT_EQ(captured.str(),
              "WARNING: Cannot copy Fluid layers from itself\n"
              "ERROR: Failed to copy state\n"
              "a avg: 1 min: 1 max: 1 sum: 1 count: 1\nb avg: 2 min: 2 max: 2 sum: 2 count: 1\n");
}

} // namespace
