// Linked into the tests of a ThreadSanitizer build only (VELLORA_TSAN).
// QMutex waits on futexes inside QtCore, which the sanitizer does not see,
// so every lock would look absent and every guarded field raced. These
// definitions take the place of QMutex's own for our code: each calls
// QtCore's and tells the sanitizer what the lock orders.
#include <QMutex>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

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

} // namespace

void QMutex::lock()
{
    static auto const own = qt_own<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    own(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout)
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
