#include "parameters/exec_in_thread.h"

#include <QCoreApplication>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <memory>

namespace {

// The registered consumers. The mutex is always the innermost lock: nothing
// that may run a caller's code (a posted function, its destructor) runs
// while it is held.
struct ConsumerRegistry
{
    QMutex sFunctorCallConsumersMutex;
    QMap<QThread*, FunctorCallConsumer*> sFunctorCallConsumers;
    FunctorCallConsumer* sAppThreadConsumer = nullptr;
    // Threads whose end already retires their consumer.
    QSet<QThread*> sHookedThreads;
};

// Never destroyed, so a thread that finishes during exit still finds it.
ConsumerRegistry& registry()
{
    static ConsumerRegistry* const r = new ConsumerRegistry;
    return *r;
}

QEvent::Type functor_call_event_type()
{
    static QEvent::Type const sFunctorCallEventType = QEvent::Type(QEvent::registerEventType());
    return sFunctorCallEventType;
}

bool is_app_thread(QThread* thread)
{
    QCoreApplication* const app = QCoreApplication::instance();
    return app && thread == app->thread();
}

// Runs on the finishing thread after its event loop has ended (or where a
// thread object that never ran is deleted): unregisters the thread's consumer
// and deletes it, which drops the calls still queued for it unrun.
void retire_consumer_of(QThread* thread, bool destroyed)
{
    ConsumerRegistry& r = registry();
    FunctorCallConsumer* consumer = nullptr;
    {
        QMutexLocker lock(&r.sFunctorCallConsumersMutex);
        consumer = r.sFunctorCallConsumers.take(thread);
        if (destroyed)
            r.sHookedThreads.remove(thread);
    }
    delete consumer;
}

// Connects the thread's end to the retirement of its consumer, once per
// thread object. The connections carry no consumer as their context: a
// consumer may then be deleted on any thread while the thread emits.
void hook_thread_end(ConsumerRegistry& r, QThread* thread)
{
    if (r.sHookedThreads.contains(thread))
        return;
    r.sHookedThreads.insert(thread);
    QObject::connect(thread, &QThread::finished, [thread] { retire_consumer_of(thread, false); });
    // A thread object deleted without ever running finishes nothing.
    QObject::connect(thread, &QObject::destroyed, [thread] { retire_consumer_of(thread, true); });
}

} // namespace

FunctorCallEvent::FunctorCallEvent(QEvent::Type type, std::function<void ()> const& function, char const* name)
    : QEvent(type)
    , mFunction(function)
    , mName(name ? name : "")
{
}

FunctorCallEvent::~FunctorCallEvent() = default;

FunctorCallConsumer::~FunctorCallConsumer()
{
    ConsumerRegistry& r = registry();
    QMutexLocker lock(&r.sFunctorCallConsumersMutex);
    auto it = r.sFunctorCallConsumers.find(thread());
    if (it != r.sFunctorCallConsumers.end() && it.value() == this)
        r.sFunctorCallConsumers.erase(it);
    if (r.sAppThreadConsumer == this)
        r.sAppThreadConsumer = nullptr;
}

bool FunctorCallConsumer::event(QEvent* event)
{
    if (event->type() != functor_call_event_type())
        return QObject::event(event);
    static_cast<FunctorCallEvent*>(event)->mFunction();
    return true;
}

void FunctorCallConsumer::deleteAppThreadObject()
{
    ConsumerRegistry& r = registry();
    FunctorCallConsumer* consumer = nullptr;
    {
        QMutexLocker lock(&r.sFunctorCallConsumersMutex);
        consumer = r.sAppThreadConsumer;
        r.sAppThreadConsumer = nullptr;
    }
    delete consumer;
}

FunctorCallConsumer* FunctorCallConsumer::RegisteredFor(QThread* thread)
{
    ConsumerRegistry& r = registry();
    QMutexLocker lock(&r.sFunctorCallConsumersMutex);
    return r.sFunctorCallConsumers.value(thread, nullptr);
}

void exec_in_thread(QThread* thread, std::function<void ()> const& function, bool direct, char const* name)
{
    if (direct && thread == QThread::currentThread()) {
        function();
        return;
    }

    // Declared before the lock so that an undelivered call is destroyed
    // after it is released.
    std::unique_ptr<FunctorCallEvent> event(new FunctorCallEvent(functor_call_event_type(), function, name));
    if (!thread)
        return;

    ConsumerRegistry& r = registry();
    QMutexLocker lock(&r.sFunctorCallConsumersMutex);
    FunctorCallConsumer* consumer = r.sFunctorCallConsumers.value(thread, nullptr);
    if (!consumer) {
        bool const appThread = is_app_thread(thread);
        if (!appThread) {
            hook_thread_end(r, thread);
            // Checked after hooking (isFinished is already true while the
            // thread emits finished): a thread not finishing now will retire
            // the consumer when it does.
            if (thread->isFinished())
                return;
        }
        consumer = new FunctorCallConsumer;
        consumer->moveToThread(thread);
        if (appThread) {
            r.sAppThreadConsumer = consumer;
            qAddPostRoutine(&FunctorCallConsumer::deleteAppThreadObject);
        }
        r.sFunctorCallConsumers.insert(thread, consumer);
    }
    // Posting under the lock: the consumer cannot be retired meanwhile.
    QCoreApplication::postEvent(consumer, event.release(), Qt::NormalEventPriority);
}

void exec_in_thread(QThread* thread, std::function<void ()>&& function, bool direct, char const* name)
{
    exec_in_thread(thread, static_cast<std::function<void ()> const&>(function), direct, name);
}

void exec_in_gui_thread(std::function<void ()> const& function, char const* name)
{
    exec_in_thread(QCoreApplication::instance()->thread(), function, true, name);
}

void exec_in_gui_thread(std::function<void ()>&& function, char const* name)
{
    exec_in_gui_thread(static_cast<std::function<void ()> const&>(function), name);
}
