#include "common/qt/toolkit/pointer_sensitivity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/core/dpi_manager.h"
#include "settings/settings.h"

PointerSensitivity::PointerSensitivity() = default;

int PointerSensitivity::PixelsPerStepAt72Dpi(bool tablet, int sensitivity)
{
    int const s = std::clamp(sensitivity, 1, 100);
    int const numerator = tablet ? 999 - 9 * s : 4999 - 49 * s;
    return int(float(numerator) * 0.01010101f);
}

int PointerSensitivity::GetPixelsPerStep() const
{
    Settings settings;
    settings.BeginGroup("general");
    QString const key = mIsTablet ? "spinbox_tablet_sensitivity" : "spinbox_mouse_sensitivity";
    bool ok = false;
    int sensitivity = settings.GetValue(key, mIsTablet ? 89 : 82).toInt(&ok);
    settings.endGroup();
    if (!ok)
        sensitivity = 0;
    int const n = PixelsPerStepAt72Dpi(mIsTablet, sensitivity);
    return std::max(1, DpiManager::GetInstance().GetScaledPixels(n, 72));
}

void PointerSensitivity::StartDrag(QPoint const& position)
{
    mStartPos = position;
    mDragPixelsPerStep = GetPixelsPerStep();
}

void PointerSensitivity::AddMove(QPoint const& position)
{
    QPoint const d = position - mStartPos;
    if (!mAxisLocked) {
        float const r = std::sqrt(float(d.x() * d.x() + d.y() * d.y()));
        if (!(r > float(DpiManager::GetInstance().GetScaledPixels(3, 72))))
            return;
        mAxisLocked = true;
        if (mAxis == 0)
            mAxis = std::abs(d.y()) > std::abs(d.x()) ? 2 : 1;
        mStartPos = position;
        return;
    }
    mMoves[mMovesIndex] = d;
    mMovesIndex = (mMovesIndex + 1) % 2;
    mMovesCount = std::min(mMovesCount + 1, 2);
    QPoint sum = mMoves[0];
    if (mMovesCount == 2)
        sum += mMoves[1];
    int const dx = int(double(sum.x()) / mMovesCount);
    int const dy = int(double(sum.y()) / mMovesCount);
    if (mAxis == 1)
        mDistance += dx;
    else
        mDistance -= dy;
}

void PointerSensitivity::Reset()
{
    mDistance = 0;
    mAxis = 0;
    mIsTablet = false;
    mAxisLocked = false;
    mMovesCount = 0;
    mMovesIndex = 0;
}
