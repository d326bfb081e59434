// Linked into the tests of a ThreadSanitizer build only (VELLORA_TSAN).
// GCC's OpenMP runtime is not instrumented: a team's threads are started,
// held at barriers and joined through futexes the sanitizer does not see, so
// the rows one thread wrote and the next pass reads would look raced. These
// definitions take the place of the runtime's entry points our code calls:
// each calls the runtime's own and tells the sanitizer what it orders.
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

template <class F>
F gomp_own(char const* name)
{
    void* const f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "The OpenMP runtime has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

// One parallel region: its body, and the mark its threads meet at (the
// start, every barrier, the end).
struct Region
{
    void (*body)(void*);
    void* data;
};

thread_local Region* tRegion = nullptr;

// The lock of the critical sections without a name.
char sUnnamedCritical;

void run_region(void* r)
{
    // Only the address is used before the acquire: the region was written
    // by the thread that started the team.
    __tsan_acquire(r);
    Region* const region = static_cast<Region*>(r);
    Region* const outer = tRegion;
    tRegion = region;
    region->body(region->data);
    tRegion = outer;
    __tsan_release(r);
}

// Everything a team's threads did before a barrier happens before what any
// of them does after it.
void team_barrier(void (*own)())
{
    Region* const region = tRegion;
    if (region)
        __tsan_release(region);
    own();
    if (region)
        __tsan_acquire(region);
}

} // namespace

extern "C" {

void GOMP_parallel(void (*body)(void*), void* data, unsigned threads, unsigned flags)
{
    static auto const own = gomp_own<void (*)(void (*)(void*), void*, unsigned, unsigned)>("GOMP_parallel");
    Region region{body, data};
    __tsan_release(&region);
    own(&run_region, &region, threads, flags);
    __tsan_acquire(&region);
}

void GOMP_barrier()
{
    static auto const own = gomp_own<void (*)()>("GOMP_barrier");
    team_barrier(own);
}

void GOMP_loop_end()
{
    static auto const own = gomp_own<void (*)()>("GOMP_loop_end");
    team_barrier(own);
}

void GOMP_critical_start()
{
    static auto const own = gomp_own<void (*)()>("GOMP_critical_start");
    own();
    __tsan_acquire(&sUnnamedCritical);
}

void GOMP_critical_end()
{
    static auto const own = gomp_own<void (*)()>("GOMP_critical_end");
    __tsan_release(&sUnnamedCritical);
    own();
}

// A named section's lock is the word the runtime is handed for it.
void GOMP_critical_name_start(void** lock)
{
    static auto const own = gomp_own<void (*)(void**)>("GOMP_critical_name_start");
    own(lock);
    __tsan_acquire(lock);
}

void GOMP_critical_name_end(void** lock)
{
    static auto const own = gomp_own<void (*)(void**)>("GOMP_critical_name_end");
    __tsan_release(lock);
    own(lock);
}
}
