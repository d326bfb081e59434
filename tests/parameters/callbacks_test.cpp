#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "parameters/callbacks.h"
#include "test_support.h"

namespace {

struct Worker
{
    QThread thread;
    Worker() { thread.start(); }
    ~Worker()
    {
        thread.quit();
        thread.wait();
    }
};

QThread* here() { return QThread::currentThread(); }

// Records which listener ran, in order.
struct Log
{
    std::vector<std::string> entries;
    std::function<void (int)> Listener(std::string name)
    {
        return [this, name](int) { entries.push_back(name); };
    }
};

using IntList = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int>;
using DirectList = Callbacks_Impl<CallbacksMode::DIRECT, int>;

TEST(Callbacks, EmptyOrBlockedListRunsNothingAndLeavesProcessingAlone)
{
    IntList empty;
    empty.Process("", 1);
    EXPECT_FALSE(empty.IsProcessing());

    Log log;
    IntList blocked;
    blocked.Add(here(), log.Listener("a"));
    blocked.SetBlocked(true);
    EXPECT_TRUE(blocked.IsBlocked());
    blocked.Process("", 1);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(blocked.IsProcessing());

    bool processingSeen = false;
    IntList list;
    list.Add(here(), [&](int) { processingSeen = list.IsProcessing(); });
    list.Process("", 1);
    EXPECT_TRUE(processingSeen);
    EXPECT_FALSE(list.IsProcessing());
}

TEST(Callbacks, ListenersRunInAddOrderAndDuplicatesRunTwice)
{
    Log log;
    IntList list;
    auto const a = log.Listener("a");
    list.Add(here(), a);
    list.Add(CALLBACKS_ANY_THREAD, log.Listener("b"));
    list.Add(here(), a);
    list.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a", "b", "a"}));
}

TEST(Callbacks, SameThreadAndAnyThreadListenersHaveRunOnReturnOthersRunOnTheirThread)
{
    Worker worker;
    std::atomic<QThread*> ranOn[3] = {{nullptr}, {nullptr}, {nullptr}};
    std::atomic<int> values[3] = {{0}, {0}, {0}};
    IntList list;
    QThread* const threads[3] = {here(), CALLBACKS_ANY_THREAD, &worker.thread};
    for (int i = 0; i < 3; ++i)
        list.Add(threads[i], [&, i](int v) { ranOn[i] = here(); values[i] = v; });

    // Hold the worker so its listener cannot have run when Process returns.
    QSemaphore release;
    exec_in_thread(&worker.thread, [&release] { release.acquire(); }, false, "");
    list.Process("", 7);
    EXPECT_EQ(ranOn[0].load(), here());
    EXPECT_EQ(ranOn[1].load(), here());
    EXPECT_EQ(ranOn[2].load(), nullptr);
    release.release();
    ASSERT_TRUE(process_events_until([&] { return ranOn[2].load() != nullptr; }));
    EXPECT_EQ(ranOn[2].load(), &worker.thread);
    for (auto const& v : values)
        EXPECT_EQ(v.load(), 7);
}

TEST(Callbacks, PostedListenerGetsTheArgumentsOfTheMomentOfProcessing)
{
    Worker worker;
    using SetList = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, std::unordered_set<int> const&>;
    SetList list;
    std::atomic<bool> done{false};
    std::unordered_set<int> received;
    list.Add(&worker.thread, [&](std::unordered_set<int> const& ids) {
        received = ids;
        done = true;
    });
    QSemaphore release;
    exec_in_thread(&worker.thread, [&release] { release.acquire(); }, false, "");
    std::unordered_set<int> selection{1, 2};
    list.Process("", selection);
    selection.insert(3);
    selection.erase(1);
    release.release();
    ASSERT_TRUE(process_events_until([&] { return done.load(); }));
    EXPECT_EQ(received, (std::unordered_set<int>{1, 2}));
}

TEST(Callbacks, ListenerAddedDuringAPassRunsFromTheNextPass)
{
    Log log;
    IntList list;
    bool added = false;
    list.Add(here(), [&](int) {
        log.entries.push_back("adder");
        if (!added) {
            added = true;
            list.Add(here(), log.Listener("late"));
        }
    });
    list.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"adder"}));
    log.entries.clear();
    list.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"adder", "late"}));
}

TEST(Callbacks, ListenersChangingTheListDuringAPassLeaveThePassValid)
{
    // Each row: what the second listener does to the list during the pass,
    // and which listeners the pass then runs.
    struct Row
    {
        char const* what;
        std::function<void (IntList&, std::vector<std::weak_ptr<IntList::Callback>>&, Log&)> change;
        std::vector<std::string> expected;
    };
    Row const rows[] = {
        {"adds many", [](IntList& l, auto&, Log& log) {
             for (int i = 0; i < 200; ++i)
                 l.Add(here(), log.Listener("new"));
         }, {"0", "1", "2", "3"}},
        {"removes itself", [](IntList& l, auto& h, Log&) { EXPECT_TRUE(l.Remove(h[1])); }, {"0", "1", "2", "3"}},
        {"removes an earlier one", [](IntList& l, auto& h, Log&) { EXPECT_TRUE(l.Remove(h[0])); }, {"0", "1", "2", "3"}},
        {"removes a later one", [](IntList& l, auto& h, Log&) { EXPECT_TRUE(l.Remove(h[2])); }, {"0", "1", "3"}},
        {"clears", [](IntList& l, auto&, Log&) { l.Clear(); }, {"0", "1"}},
        {"clears and adds", [](IntList& l, auto&, Log& log) {
             l.Clear();
             l.Add(here(), log.Listener("new"));
         }, {"0", "1"}},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.what);
        Log log;
        IntList list;
        std::vector<std::weak_ptr<IntList::Callback>> handles;
        for (int i = 0; i < 4; ++i) {
            std::string const name = std::to_string(i);
            handles.push_back(list.Add(here(), [&, i, name](int) {
                log.entries.push_back(name);
                if (i == 1)
                    r.change(list, handles, log);
            }));
        }
        list.Process("", 0);
        EXPECT_EQ(log.entries, r.expected);
    }
}

TEST(Callbacks, ListenerRemovedDuringAPassDoesNotRunAfterItsOwnerIsGone)
{
    // A binding that removes its listener when destroyed; an earlier listener
    // destroys it during the pass.
    struct Binding
    {
        IntList& list;
        std::weak_ptr<IntList::Callback> handle;
        int value = 0;
        explicit Binding(IntList& l) : list(l)
        {
            handle = list.Add(here(), [this](int v) { value = v; });
        }
        ~Binding() { list.Remove(handle); }
    };
    IntList list;
    std::unique_ptr<Binding> binding;
    list.Add(here(), [&](int) { binding.reset(); });
    binding = std::make_unique<Binding>(list);
    list.Process("", 5);
    EXPECT_EQ(binding, nullptr);
}

TEST(Callbacks, DisabledListenerIsSkippedUntilReenabled)
{
    Worker worker;
    Log log;
    IntList list;
    auto const a = list.Add(here(), log.Listener("a"));
    list.Add(here(), log.Listener("b"));
    a.lock()->mDisabled = true;
    list.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"b"}));
    a.lock()->mDisabled = false;
    list.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"b", "a", "b"}));

    // A call already posted still runs after its record is disabled and removed.
    std::atomic<int> posted{0};
    QSemaphore release;
    exec_in_thread(&worker.thread, [&release] { release.acquire(); }, false, "");
    auto const remote = list.Add(&worker.thread, [&](int v) { posted = v; });
    list.Process("", 9);
    remote.lock()->mDisabled = true;
    EXPECT_TRUE(list.Remove(remote));
    release.release();
    ASSERT_TRUE(process_events_until([&] { return posted == 9; }));
}

TEST(Callbacks, RemoveReportsWhetherTheRecordWasInTheList)
{
    Log log;
    IntList list, other;
    auto const a = list.Add(here(), log.Listener("a"));
    auto const b = list.Add(here(), log.Listener("b"));
    auto const c = list.Add(here(), log.Listener("c"));
    EXPECT_FALSE(other.Remove(a));
    EXPECT_TRUE(list.Remove(b));
    EXPECT_FALSE(list.Remove(b));
    EXPECT_TRUE(b.expired());
    list.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a", "c"}));
    list.Clear();
    EXPECT_TRUE(a.expired());
    EXPECT_FALSE(list.Remove(a));
    list.Process("", 0);
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST(Callbacks, BlockingFromAListenerStopsThePassWithoutReplay)
{
    Log log;
    IntList list;
    list.Add(here(), log.Listener("a"));
    list.Add(here(), [&](int) {
        log.entries.push_back("blocker");
        list.SetBlocked(true);
    });
    list.Add(here(), log.Listener("c"));
    list.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a", "blocker"}));
    list.SetBlocked(false);
    EXPECT_EQ(log.entries.size(), 2u);
    list.Process("", 0);
    EXPECT_EQ(log.entries.size(), 4u);
}

TEST(Callbacks, AddWithCallNow)
{
    Worker worker;
    IntList list;
    int value = 0;
    list.SetBlocked(true);
    list.Add("", here(), [&](int v) { value = v; }, true, 3);
    EXPECT_EQ(value, 0);
    list.SetBlocked(false);
    list.Add("", here(), [&](int v) { value = v; }, true, 4);
    EXPECT_EQ(value, 4);
    list.Add("", here(), [&](int v) { value = v; }, false, 5);
    EXPECT_EQ(value, 4);

    std::atomic<QThread*> ranOn{nullptr};
    list.Add("", &worker.thread, [&](int) { ranOn = here(); }, true, 6);
    ASSERT_TRUE(process_events_until([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), &worker.thread);
}

TEST(Callbacks, ListenerProcessingTheSameListStartsANestedPass)
{
    Log log;
    IntList list;
    list.Add(here(), log.Listener("a"));
    list.Add(here(), [&](int depth) {
        log.entries.push_back("nester" + std::to_string(depth));
        if (depth == 0)
            list.Process("", 1);
    });
    list.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a", "nester0", "a", "nester1"}));
    EXPECT_FALSE(list.IsProcessing());
}

TEST(Callbacks, ThrowingListenerEndsThePassAndLeavesTheListUsable)
{
    Log log;
    IntList list;
    list.Add(here(), log.Listener("a"));
    list.Add(here(), [](int v) {
        if (v == 0)
            throw std::runtime_error("listener failed");
    });
    list.Add(here(), log.Listener("c"));
    EXPECT_THROW(list.Process("", 0), std::runtime_error);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a"}));
    EXPECT_FALSE(list.IsProcessing());
    list.Process("", 1);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a", "a", "c"}));
}

TEST(Callbacks, DirectListRunsEveryListenerOnTheProcessingThread)
{
    Worker worker;
    DirectList list;
    std::vector<QThread*> ranOn;
    // Listeners added from another thread still run where the list is processed.
    std::atomic<bool> added{false};
    exec_in_thread(&worker.thread, [&] {
        list.Add([&](int) { ranOn.push_back(here()); });
        added = true;
    }, false, "");
    ASSERT_TRUE(process_events_until([&] { return added.load(); }));
    list.Add([&](int) {
        ranOn.push_back(here());
        list.SetBlocked(true);
    });
    list.Add([&](int) { ranOn.push_back(here()); });
    list.Process("", 0);
    EXPECT_EQ(ranOn, (std::vector<QThread*>{here(), here()}));

    list.SetBlocked(false);
    int value = 0;
    list.Add("", [&](int v) { value = v; }, true, 8);
    EXPECT_EQ(value, 8);
}

TEST(Callbacks, CopySharesRecordsButNotLaterChanges)
{
    Log log;
    IntList source;
    auto const a = source.Add(here(), log.Listener("a"));
    source.SetBlocked(true);
    IntList copy(source);
    EXPECT_FALSE(copy.IsBlocked());
    source.SetBlocked(false);

    source.Add(here(), log.Listener("source only"));
    copy.Add(here(), log.Listener("copy only"));
    copy.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a", "copy only"}));

    a.lock()->mDisabled = true;
    log.entries.clear();
    copy.Process("", 0);
    source.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"copy only", "source only"}));

    // Removing from one list leaves the shared record in the other.
    a.lock()->mDisabled = false;
    EXPECT_TRUE(source.Remove(a));
    log.entries.clear();
    copy.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a", "copy only"}));

    IntList assigned;
    assigned.SetBlocked(true);
    assigned = copy;
    EXPECT_FALSE(assigned.IsBlocked());
    log.entries.clear();
    assigned.Process("", 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a", "copy only"}));
}

TEST(Callbacks, ThreadsChangingAListWhileAnotherProcessesIt)
{
    IntList list;
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    for (int i = 0; i < 8; ++i)
        list.Add(CALLBACKS_ANY_THREAD, [&](int) { ++calls; });
    std::thread changer([&] {
        while (!stop) {
            auto h = list.Add(CALLBACKS_ANY_THREAD, [&](int) { ++calls; });
            h.lock()->mDisabled = true;
            list.Remove(h);
        }
    });
    std::thread blocker([&] {
        for (int i = 0; i < 2000; ++i) {
            list.SetBlocked(i % 2 == 0);
        }
        list.SetBlocked(false);
    });
    for (int i = 0; i < 20000; ++i)
        list.Process("", i);
    blocker.join();
    stop = true;
    changer.join();
    int const before = calls;
    list.Process("", 0);
    EXPECT_EQ(calls - before, 8);
}

} // namespace
