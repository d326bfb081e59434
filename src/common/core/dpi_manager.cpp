#include "common/core/dpi_manager.h"

#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>

#include <cmath>

namespace {

#ifdef Q_OS_MACOS
constexpr float PLATFORM_LOGICAL_DPI = 72.0f;
#else
constexpr float PLATFORM_LOGICAL_DPI = 96.0f;
#endif

bool usable(float value)
{
    return value > 0.0f && !std::isinf(value);
}

} // namespace

DpiManager& DpiManager::GetInstance()
{
    static DpiManager instance;
    return instance;
}

float DpiManager::GetDpi() const
{
    QMutexLocker lock(&mMutex);
    return mDpi;
}

float DpiManager::GetDpiMultiplier() const
{
    QMutexLocker lock(&mMutex);
    return mMultiplier;
}

int DpiManager::GetCurrentDpi() const
{
    QMutexLocker lock(&mMutex);
    return int(mDpi * mMultiplier);
}

void DpiManager::SetDpiMultiplier(float multiplier)
{
    SetFactor(&DpiManager::mMultiplier, multiplier);
}

void DpiManager::SetDpi(float dpi)
{
    SetFactor(&DpiManager::mDpi, dpi);
}

void DpiManager::SetFactor(float DpiManager::*factor, float value)
{
    if (!usable(value))
        return;
    int before, after;
    {
        QMutexLocker lock(&mMutex);
        before = int(mDpi * mMultiplier);
        this->*factor = value;
        after = int(mDpi * mMultiplier);
    }
    if (after != before)
        mCallbacks.Process("DpiManager", before, after);
}

float DpiManager::ScreenBaseDpi(QScreen const* screen)
{
    if (!screen)
        return BASE_DPI;
    float const logical = float(screen->logicalDotsPerInch());
    return usable(logical) ? logical * BASE_DPI / PLATFORM_LOGICAL_DPI : BASE_DPI;
}

void DpiManager::UpdateScreenDpi(QPoint const& point)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (QScreen const* screen : QGuiApplication::screens()) {
        if (screen->virtualGeometry().contains(point)) {
            SetDpi(ScreenBaseDpi(screen));
            return;
        }
    }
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

QSize DpiManager::GetScaledSize(QSize const& size, int dpi) const
{
    return QSize(GetScaledPixels(size.width(), dpi), GetScaledPixels(size.height(), dpi));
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
