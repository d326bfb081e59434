#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "parameters/exec_in_thread.h"
#include "test_support.h"

namespace {

// A thread running its own event loop for the length of a test.
struct Worker
{
    QThread thread;
    Worker() { thread.start(); }
    ~Worker() { Stop(); }
    void Stop()
    {
        thread.quit();
        thread.wait();
    }
};

// Counts whether the function holding it ran before the last copy went.
struct Outcome
{
    std::atomic<int> ran{0};
    std::atomic<int> droppedUnrun{0};
};

struct Token
{
    Outcome* outcome;
    bool ran = false;
    explicit Token(Outcome* o) : outcome(o) {}
    ~Token() { (ran ? outcome->ran : outcome->droppedUnrun)++; }
};

std::function<void ()> counted_call(Outcome& outcome)
{
    auto token = std::make_shared<Token>(&outcome);
    return [token] { token->ran = true; };
}

TEST(ExecInThread, SameOrOtherThreadWithOrWithoutDirectCall)
{
    Worker worker;
    struct Row { bool otherThread; bool direct; bool ranOnReturn; };
    Row const rows[] = {
        {false, true, true},
        {false, false, false},
        {true, true, false},
        {true, false, false},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(testing::Message() << "other " << r.otherThread << " direct " << r.direct);
        QThread* const target = r.otherThread ? &worker.thread : QThread::currentThread();
        // Keep the worker busy so a posted call cannot have run when the post returns.
        QSemaphore release;
        if (r.otherThread)
            exec_in_thread(target, [&release] { release.acquire(); }, false, "");

        std::atomic<bool> ran{false};
        std::atomic<QThread*> ranOn{nullptr};
        exec_in_thread(target, [&] { ranOn = QThread::currentThread(); ran = true; }, r.direct, "");
        EXPECT_EQ(ran.load(), r.ranOnReturn);

        release.release();
        ASSERT_TRUE(process_events_until([&] { return ran.load(); }));
        EXPECT_EQ(ranOn.load(), target);
    }
}

TEST(ExecInThread, CallsFromOneThreadRunInPostingOrder)
{
    Worker worker;
    std::vector<int> order;
    std::atomic<int> done{0};
    for (int i = 0; i < 10; ++i)
        exec_in_thread(&worker.thread, [&order, &done, i] { order.push_back(i); ++done; }, true, "");
    ASSERT_TRUE(process_events_until([&] { return done == 10; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(ExecInThread, FirstPostMakesOneConsumerInTheTargetThreadAndLaterPostsReuseIt)
{
    Worker worker;
    EXPECT_EQ(FunctorCallConsumer::RegisteredFor(&worker.thread), nullptr);
    std::atomic<int> done{0};
    exec_in_thread(&worker.thread, [&] { ++done; }, false, "");
    FunctorCallConsumer* const consumer = FunctorCallConsumer::RegisteredFor(&worker.thread);
    ASSERT_NE(consumer, nullptr);
    EXPECT_EQ(consumer->thread(), &worker.thread);
    exec_in_thread(&worker.thread, [&] { ++done; }, false, "");
    EXPECT_EQ(FunctorCallConsumer::RegisteredFor(&worker.thread), consumer);
    ASSERT_TRUE(process_events_until([&] { return done == 2; }));
}

TEST(ExecInThread, FirstPostRaceLeavesOneConsumerAndRunsBothCalls)
{
    for (int round = 0; round < 40; ++round) {
        Worker worker;
        std::atomic<int> waiting{2};
        std::atomic<int> done{0};
        auto poster = [&] {
            --waiting;
            while (waiting > 0) {
            }
            exec_in_thread(&worker.thread, [&] { ++done; }, false, "");
        };
        std::thread a(poster);
        std::thread b(poster);
        a.join();
        b.join();
        ASSERT_TRUE(process_events_until([&] { return done == 2; }));
        FunctorCallConsumer* const consumer = FunctorCallConsumer::RegisteredFor(&worker.thread);
        ASSERT_NE(consumer, nullptr);
        EXPECT_EQ(consumer->thread(), &worker.thread);
    }
}

TEST(ExecInThread, CallQueuedForAFinishedThreadIsDestroyedUnrun)
{
    Outcome outcome;
    Worker worker;
    std::atomic<bool> firstRan{false};
    // Runs on the worker: queues a second call behind itself, then ends the loop.
    exec_in_thread(&worker.thread, [&] {
        exec_in_thread(&worker.thread, counted_call(outcome), false, "");
        firstRan = true;
        QThread::currentThread()->quit();
    }, false, "");
    ASSERT_TRUE(worker.thread.wait(5000));
    EXPECT_TRUE(firstRan);
    EXPECT_EQ(outcome.ran, 0);
    EXPECT_EQ(outcome.droppedUnrun, 1);
    EXPECT_EQ(FunctorCallConsumer::RegisteredFor(&worker.thread), nullptr);

    // A call posted after the end is dropped at once and makes no consumer.
    exec_in_thread(&worker.thread, counted_call(outcome), false, "");
    EXPECT_EQ(outcome.droppedUnrun, 2);
    EXPECT_EQ(FunctorCallConsumer::RegisteredFor(&worker.thread), nullptr);

    // Started again, the thread gets a new consumer.
    worker.thread.start();
    std::atomic<bool> ranAgain{false};
    exec_in_thread(&worker.thread, [&] { ranAgain = true; }, false, "");
    ASSERT_TRUE(process_events_until([&] { return ranAgain.load(); }));
    EXPECT_NE(FunctorCallConsumer::RegisteredFor(&worker.thread), nullptr);
}

TEST(ExecInThread, CallsForAThreadDeletedBeforeItRanAreDestroyedUnrun)
{
    Outcome outcome;
    auto thread = std::make_unique<QThread>();
    QThread* const key = thread.get();
    exec_in_thread(key, counted_call(outcome), false, "");
    exec_in_thread(key, counted_call(outcome), true, "");
    EXPECT_NE(FunctorCallConsumer::RegisteredFor(key), nullptr);
    thread.reset();
    EXPECT_EQ(outcome.ran, 0);
    EXPECT_EQ(outcome.droppedUnrun, 2);
    EXPECT_EQ(FunctorCallConsumer::RegisteredFor(key), nullptr);
}

TEST(ExecInThread, PostingWhileTheTargetThreadFinishesNeverTouchesAFreedConsumer)
{
    Outcome outcome;
    int posted = 0;
    for (int round = 0; round < 30; ++round) {
        auto worker = std::make_unique<Worker>();
        std::atomic<bool> stop{false};
        std::atomic<int> postedHere{0};
        std::vector<std::thread> posters;
        for (int p = 0; p < 3; ++p)
            posters.emplace_back([&] {
                while (!stop) {
                    exec_in_thread(&worker->thread, counted_call(outcome), false, "");
                    ++postedHere;
                }
            });
        QThread::msleep(2);
        worker->Stop();
        // Keep posting for a moment to the finished thread.
        QThread::msleep(1);
        stop = true;
        for (auto& t : posters)
            t.join();
        posted += postedHere;
        EXPECT_EQ(FunctorCallConsumer::RegisteredFor(&worker->thread), nullptr);
    }
    EXPECT_EQ(outcome.ran + outcome.droppedUnrun, posted);
    EXPECT_GT(outcome.droppedUnrun, 0);
}

TEST(ExecInThread, PostBeforeTheEventLoopStartsRunsOnceItStarts)
{
    QThread thread;
    std::atomic<QThread*> ranOn{nullptr};
    exec_in_thread(&thread, [&] { ranOn = QThread::currentThread(); }, true, "");
    QThread::msleep(20);
    EXPECT_EQ(ranOn.load(), nullptr);
    thread.start();
    ASSERT_TRUE(process_events_until([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), &thread);
    thread.quit();
    thread.wait();
}

TEST(ExecInThread, GuiThreadCallsRunAtOnceThereAndLaterFromElsewhere)
{
    QThread* const gui = QCoreApplication::instance()->thread();
    ASSERT_EQ(QThread::currentThread(), gui);
    bool ranHere = false;
    exec_in_gui_thread([&] { ranHere = true; }, "");
    EXPECT_TRUE(ranHere);

    Worker worker;
    std::atomic<bool> returned{false};
    std::atomic<QThread*> ranOn{nullptr};
    std::atomic<bool> ranBeforeReturn{false};
    exec_in_thread(&worker.thread, [&] {
        exec_in_gui_thread([&] { ranOn = QThread::currentThread(); }, "");
        ranBeforeReturn = ranOn.load() != nullptr;
        returned = true;
    }, false, "");
    ASSERT_TRUE(process_events_until([&] { return returned && ranOn.load() != nullptr; }));
    EXPECT_FALSE(ranBeforeReturn);
    EXPECT_EQ(ranOn.load(), gui);
}

TEST(ExecInThread, LabelIsCarriedUnchangedAndDoesNotAffectDelivery)
{
    std::string const longLabel(10000, 'x');
    for (std::string const& label : {std::string(), std::string("PainterThread"), longLabel}) {
        FunctorCallEvent event(QEvent::Type(QEvent::User), [] {}, label.c_str());
        EXPECT_EQ(event.mName, label);
        bool ran = false;
        exec_in_thread(QThread::currentThread(), [&] { ran = true; }, false, label.c_str());
        EXPECT_FALSE(ran);
        ASSERT_TRUE(process_events_until([&] { return ran; }));
    }
}

TEST(ExecInThread, CallerFunctionIsLeftUnchanged)
{
    Worker worker;
    std::atomic<int> calls{0};
    std::function<void ()> f = [&] { ++calls; };
    exec_in_thread(&worker.thread, f, false, "");
    exec_in_thread(&worker.thread, std::move(f), false, "");
    EXPECT_TRUE(static_cast<bool>(f));
    ASSERT_TRUE(process_events_until([&] { return calls == 2; }));
}

} // namespace
