#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/qt/application.h"
#include "common/core/critical_error.h"
#include "message_capture.h"

namespace {

// A main window's hooks that keep the keys they are told to.
class Hooks : public MainWindowHooks
{
public:
    bool OnKeyPress(QKeyEvent* event) override
    {
        pressed.push_back(event->key());
        return swallow;
    }
    bool OnKeyRelease(QKeyEvent* event) override
    {
        released.push_back(event->key());
        return swallow;
    }
    void RequirePainterCoreInitialized(std::function<void()> const& function) override { waiting.push_back(function); }
    void OpenArtwork(QString const& fileName, bool addToRecent) override
    {
        opened.push_back(fileName);
        EXPECT_TRUE(addToRecent);
    }

    bool swallow = false;
    std::vector<int> pressed;
    std::vector<int> released;
    std::vector<std::function<void()>> waiting;
    std::vector<QString> opened;
};

// Delivers through the running application object, as Application::notify does.
bool route(MainWindowHooks* hooks, QObject* receiver, QEvent* event, bool* critical = nullptr)
{
    return Application::Route(
        hooks, receiver, event, [&] { return QCoreApplication::instance()->notify(receiver, event); },
        critical);
}

// The application's exit a critical error asks for holds until its main
// loop runs: every event loop a later test starts would end at once (-1).
// The main loop clears it as it starts and as it ends; it is run once, ended
// at once, when the test is over.
struct ExitCleared
{
    ~ExitCleared()
    {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

} // namespace

TEST(Application, KeysReachTheWindowHookFirstAndAreSuppressedWhenItSaysSo)
{
    QLineEdit edit;
    Hooks hooks;
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(route(&hooks, &edit, &a));
    EXPECT_EQ(edit.text(), "a");

    hooks.swallow = true;
    QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_TRUE(route(&hooks, &edit, &b));
    QKeyEvent bUp(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_TRUE(route(&hooks, &edit, &bUp));
    EXPECT_EQ(edit.text(), "a"); // never delivered
    EXPECT_EQ(hooks.pressed, (std::vector<int>{Qt::Key_A, Qt::Key_B}));
    EXPECT_EQ(hooks.released, (std::vector<int>{Qt::Key_B}));

    // Without a main window every key goes to the focused widget.
    QKeyEvent c(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
    EXPECT_TRUE(route(nullptr, &edit, &c));
    EXPECT_EQ(edit.text(), "ac");
}

TEST(Application, AnExceptionFromAHandlerIsShownAndTheEventCountsAsNotHandled)
{
    MessageCapture capture;
    QObject receiver;
    QEvent event(QEvent::User);
    EXPECT_FALSE(Application::Route(nullptr, &receiver, &event, []() -> bool { throw std::runtime_error("broken"); }));
    EXPECT_FALSE(Application::Route(nullptr, &receiver, &event, []() -> bool { throw std::bad_alloc(); }));
    ASSERT_EQ(capture.Messages().size(), 2u);
    EXPECT_EQ(capture.Messages()[0].kind, MessageKind::Critical);
    EXPECT_EQ(capture.Messages()[0].text, "broken");
    EXPECT_EQ(capture.Messages()[1].text, "Not enough memory");
}

TEST(Application, ACriticalErrorShowsItsTextAndEndsTheEventLoopWithCodeOne)
{
    ExitCleared const cleared;
    MessageCapture capture;
    QObject receiver;
    bool critical = false;
    QTimer::singleShot(0, &receiver, [&] {
        QEvent event(QEvent::User);
        Application::Route(
            nullptr, &receiver, &event, []() -> bool { throw critical_error(u8"Die Farbe läuft aus"); }, &critical);
    });
    QEventLoop loop;
    QTimer guard; // ends a loop nothing else ends, and goes with the test
    QObject::connect(&guard, &QTimer::timeout, [&] { loop.exit(99); });
    guard.start(5000);
    EXPECT_EQ(loop.exec(), 1);
    EXPECT_TRUE(critical);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].kind, MessageKind::Critical);
    EXPECT_EQ(capture.Messages()[0].text, QString::fromUtf8(u8"Die Farbe läuft aus"));
}

TEST(CriticalError, IsARuntimeErrorMadeFromUtf8)
{
    try {
        throw critical_error(QString::fromUtf8(u8"Pinsel ß"));
    } catch (std::runtime_error const& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(u8"Pinsel ß"));
    }
}

TEST(MainWindowLink, AFileAskedForBeforeTheWindowOpensOnceItExistsAndThePainterIsReady)
{
    MainWindowLink link;
    Hooks hooks;
    link.OpenFile("/art/early.vel");
    EXPECT_EQ(link.GetHooks(), nullptr);

    auto window = std::make_unique<QWidget>();
    link.SetMainWindow(window.get(), &hooks);
    EXPECT_EQ(link.GetHooks(), &hooks);
    ASSERT_EQ(hooks.waiting.size(), 1u); // waits for the painter core
    EXPECT_TRUE(hooks.opened.empty());
    hooks.waiting[0]();
    EXPECT_EQ(hooks.opened, std::vector<QString>{"/art/early.vel"});

    link.OpenFile("/art/later.vel");
    ASSERT_EQ(hooks.waiting.size(), 2u);
    // The window went away before the painter was ready: nothing opens, and
    // keys are no longer offered to it.
    window.reset();
    hooks.waiting[1]();
    EXPECT_EQ(hooks.opened.size(), 1u);
    EXPECT_EQ(link.GetHooks(), nullptr);
}

TEST(Application, ACriticalErrorOnAnotherThreadEndsTheGuiEventLoop)
{
    ExitCleared const cleared;
    MessageCapture capture;
    std::unique_ptr<QThread> worker(QThread::create([] {
        QObject receiver;
        QEvent event(QEvent::User);
        Application::Route(nullptr, &receiver, &event, []() -> bool { throw critical_error("worker failed"); });
    }));
    QEventLoop loop;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] { loop.exit(99); });
    guard.start(5000);
    worker->start();
    EXPECT_EQ(loop.exec(), 1);
    worker->wait();
    EXPECT_TRUE(capture.WaitFor(1));
    EXPECT_EQ(capture.Messages()[0].text, "worker failed");
}
