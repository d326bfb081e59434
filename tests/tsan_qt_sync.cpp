// Linked into the tests of a ThreadSanitizer build only (VELLORA_TSAN).
// QtCore is not instrumented: its locks wait on futexes, its wait conditions
// unlock and relock the caller's mutex inside, and a posted event goes to
// the receiving thread through its queues. None of these hand-offs is seen,
// so every guarded field would look raced. These definitions take the place
// of QtCore's own for our code and Qt's other libraries: each calls QtCore's and tells the sanitizer
// what it orders. Only the hand-off is annotated, never our code's accesses.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QVariant>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

template <class F>
F qt_own(char const* name)
{
    void* const f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "QtCore has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

// A queued signal's event as QtCore lays it out (its private header): the
// event, then the sender.
struct QueuedSignalEvent : QEvent
{
    QObject const* sender;
};

// Every event is delivered through here, on the receiver's thread: what was
// done before posting it happens before it is handled. A queued signal is
// posted inside QtCore; what its sender's thread did before emitting it
// happens before its slots run.
bool on_event_delivered(void** data)
{
    QEvent* const event = static_cast<QEvent*>(data[1]);
    __tsan_acquire(event);
    if (event->type() == QEvent::MetaCall)
        __tsan_acquire(const_cast<QObject*>(static_cast<QueuedSignalEvent*>(event)->sender));
    return false;
}

[[maybe_unused]] bool const sEventHookRegistered = QInternal::registerCallback(QInternal::EventNotifyCallback, &on_event_delivered);

} // namespace

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static auto const own = qt_own<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    own(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static auto const own = qt_own<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    bool const locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static auto const own = qt_own<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    own(this);
}

// The wait releases the mutex and takes it again before returning, whether
// woken or timed out.
bool QWaitCondition::wait(QMutex* mutex, unsigned long time)
{
    static auto const own = qt_own<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(mutex);
    bool const woken = own(this, mutex, time);
    __tsan_acquire(mutex);
    return woken;
}

bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline)
{
    static auto const own =
        qt_own<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(mutex);
    bool const woken = own(this, mutex, deadline);
    __tsan_acquire(mutex);
    return woken;
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static auto const own = qt_own<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(event);
    own(receiver, event, priority);
}

// What was done before a release happens before the acquire that takes it.
void QSemaphore::acquire(int n)
{
    static auto const own = qt_own<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    own(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static auto const own = qt_own<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    bool const taken = own(this, n);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static auto const own = qt_own<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    bool const taken = own(this, n, timeout);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

void QSemaphore::release(int n)
{
    static auto const own = qt_own<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    own(this, n);
}

namespace {

// The pool's queue hands the function to one of its threads: what was done
// before it was queued happens before it runs there. One mark for every
// queued function: the caller's wrapper cannot be read before the acquire.
char sPoolHandOff;

std::function<void()> handed_over(std::function<void()>&& function)
{
    return [function = std::move(function)] {
        __tsan_acquire(&sPoolHandOff);
        function();
    };
}

} // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    static auto const own =
        qt_own<void (*)(QThreadPool*, std::function<void()>, int)>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    std::function<void()> handed = handed_over(std::move(functionToRun));
    __tsan_release(&sPoolHandOff);
    own(this, std::move(handed), priority);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    static auto const own =
        qt_own<bool (*)(QThreadPool*, std::function<void()>)>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    std::function<void()> handed = handed_over(std::move(functionToRun));
    __tsan_release(&sPoolHandOff);
    return own(this, std::move(handed));
}

// Signals our classes emit; a queued one is taken up in on_event_delivered.
void QMetaObject::activate(QObject* sender, QMetaObject const* meta, int local_signal_index, void** argv)
{
    static auto const own = qt_own<void (*)(QObject*, QMetaObject const*, int, void**)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(sender);
    own(sender, meta, local_signal_index, argv);
}

void QMetaObject::activate(QObject* sender, int signal_offset, int local_signal_index, void** argv)
{
    static auto const own =
        qt_own<void (*)(QObject*, int, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    __tsan_release(sender);
    own(sender, signal_offset, local_signal_index, argv);
}

// A thread object's threads are detached: what one did before it finished
// happens before a wait for it returns.
void QThread::start(Priority priority)
{
    static auto const own = qt_own<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    if (!property("vellora_tsan_joined").toBool()) {
        setProperty("vellora_tsan_joined", true);
        connect(this, &QThread::finished, [this] { __tsan_release(this); });
    }
    own(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static auto const own = qt_own<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    bool const ended = own(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static auto const own = qt_own<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    bool const ended = own(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}
