#include "fluid/fluid_wavefront.h"

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace fluid_wavefront {

void RowProgress::Reset(int rows)
{
    Reserve(rows);
    for (int r = 0; r < rows; ++r)
        mRows[r].tiles.store(0, std::memory_order_relaxed);
}

void RowProgress::Reserve(int rows)
{
    if (rows > mCapacity) {
        mRows = std::make_unique<Slot[]>(std::size_t(rows));
        mCapacity = rows;
    }
}

int RowProgress::WaitFor(int row, int tiles) const
{
    std::atomic<int> const& done = mRows[row].tiles;
    // A few short spins cover the usual wait of a neighbour one tile behind;
    // past them the core goes to whoever needs it.
    for (int spin = 0; spin < 64; ++spin) {
        int const now = done.load(std::memory_order_acquire);
        if (now >= tiles)
            return now;
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }
    for (;;) {
        int const now = done.load(std::memory_order_acquire);
        if (now >= tiles)
            return now;
        std::this_thread::yield();
    }
}

RowProgress& thread_progress()
{
    thread_local RowProgress progress;
    return progress;
}

int team_size()
{
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

} // namespace fluid_wavefront
