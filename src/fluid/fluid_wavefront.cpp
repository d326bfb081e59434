#include "fluid/fluid_wavefront.h"

namespace fluid_wavefront {

void RowProgress::Reset(int rows)
{
    Reserve(rows);
    for (int r = 0; r < rows; ++r)
        mRows[r].tiles.Store(0);
}

void RowProgress::Reserve(int rows)
{
    if (rows > mCapacity) {
        mRows = std::make_unique<Slot[]>(std::size_t(rows));
        mCapacity = rows;
    }
}

RowProgress& thread_progress()
{
    thread_local RowProgress progress;
    return progress;
}

int team_size()
{
    return fluid_team_size();
}

} // namespace fluid_wavefront
