#pragma once

#include <QEvent>
#include <QObject>
#include <functional>
#include <string>

class QThread;

// Runs function on thread. With direct true and the caller already on that
// thread it runs at once; otherwise a copy is posted to the thread's event
// loop and runs there later, in posting order. The caller never waits.
// A thread that has finished runs nothing more: a call posted to it, or still
// queued when it finishes, is destroyed unrun, as is a call for a null
// thread. name labels the call and does not affect delivery; callers pass "".
void exec_in_thread(QThread* thread, std::function<void ()>&& function, bool direct, char const* name);
void exec_in_thread(QThread* thread, std::function<void ()> const& function, bool direct, char const* name);

// exec_in_thread on the application object's thread with direct true.
void exec_in_gui_thread(std::function<void ()>&& function, char const* name);
void exec_in_gui_thread(std::function<void ()> const& function, char const* name);

// One posted call. Destroying it unrun destroys the function without calling it.
class FunctorCallEvent : public QEvent
{
public:
    FunctorCallEvent(QEvent::Type type, std::function<void ()> const& function, char const* name);
    ~FunctorCallEvent() override;

    std::function<void ()> mFunction;
    std::string mName;
};

// The receiver of posted calls; one per target thread, living in it, made with
// the first call posted there. A worker thread's consumer is unregistered and
// deleted when the thread finishes, dropping the calls still queued; the
// application thread's consumer goes when the application object does.
class FunctorCallConsumer : public QObject
{
    Q_OBJECT

public:
    ~FunctorCallConsumer() override;

    bool event(QEvent* event) override;

    // Deletes the application thread's consumer; a post routine of the application.
    static void deleteAppThreadObject();

    // The consumer registered for the thread, or null.
    static FunctorCallConsumer* RegisteredFor(QThread* thread);

private:
    FunctorCallConsumer() = default;

    friend void exec_in_thread(QThread*, std::function<void ()> const&, bool, char const*);
};
