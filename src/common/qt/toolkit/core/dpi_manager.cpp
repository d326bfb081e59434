#include "common/qt/toolkit/core/dpi_manager.h"

#include <QMutexLocker>

#include <cmath>

DpiManager& DpiManager::GetInstance()
{
    static DpiManager instance;
    return instance;
}

float DpiManager::GetDpiMultiplier() const
{
    QMutexLocker lock(&mMutex);
    return mMultiplier;
}

int DpiManager::GetCurrentDpi() const
{
    return int(BASE_DPI * GetDpiMultiplier());
}

void DpiManager::SetDpiMultiplier(float multiplier)
{
    if (!(multiplier > 0.0f) || std::isinf(multiplier))
        return;
    int before, after;
    {
        QMutexLocker lock(&mMutex);
        before = int(BASE_DPI * mMultiplier);
        mMultiplier = multiplier;
        after = int(BASE_DPI * mMultiplier);
    }
    if (after != before)
        mCallbacks.Process("DpiManager", int(BASE_DPI), after);
}

int DpiManager::GetScaledPixels(int pixels, int dpi) const
{
    if (pixels == 0 || dpi == 0)
        return 0;
    float const scaled = std::round(float(pixels) * float(GetCurrentDpi()) / float(dpi));
    int const v = int(scaled);
    if (pixels > 0)
        return std::max(v, 1);
    return std::min(v, -1);
}

DpiManager::Listener DpiManager::AddOnDpiChangedCallback(QThread* thread, std::function<void(int, int)> const& function,
                                                         bool callNow)
{
    return mCallbacks.Add("DpiManager", thread, function, callNow, int(BASE_DPI), GetCurrentDpi());
}

void DpiManager::RemoveOnDpiChangedCallback(Listener const& listener)
{
    mCallbacks.Remove(listener);
}
