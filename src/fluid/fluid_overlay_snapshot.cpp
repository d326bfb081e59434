#include "fluid/fluid_overlay_snapshot.h"

#include <QMutexLocker>
#include <utility>

void FluidOverlaySnapshot::Publish(Row row)
{
    QMutexLocker lock(&mMutex);
    mRow = std::move(row);
}

FluidOverlaySnapshot::Row FluidOverlaySnapshot::Get() const
{
    QMutexLocker lock(&mMutex);
    return mRow;
}
