#pragma once

#include <QMutex>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

#include "parameters/callbacks.h"

class QScreen;
class QThread;

// The interface scale: a base DPI (72 until a screen's is applied) and the
// user's multiplier; the current DPI is the integer part of their product.
// Sizes drawn for 72 DPI are scaled with GetScaledPixels. Any thread. The
// multiplier's setting ("general/dpi_multiplier") is read and written by the
// window side (dpi_settings.h), which sits above the settings.
class DpiManager
{
public:
    static constexpr float BASE_DPI = 72.0f;

    using Callbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int, int>;
    // Names one listener, for its removal.
    using Listener = std::weak_ptr<Callbacks::Callback>;

    static DpiManager& GetInstance();

    float GetDpi() const;
    float GetDpiMultiplier() const;
    int GetCurrentDpi() const;
    // Tell the listeners (previous DPI, current DPI) when the current DPI
    // changes. Values that are not positive numbers are ignored.
    void SetDpiMultiplier(float multiplier);
    void SetDpi(float dpi);

    // Takes the DPI of the screen whose virtual geometry holds the point (the
    // window's position); a point on no screen changes nothing.
    void UpdateScreenDpi(QPoint const& point);

    // pixels * current DPI / dpi, single precision, rounded half away from
    // zero; a non-zero count keeps at least one pixel of its sign.
    int GetScaledPixels(int pixels, int dpi = 72) const;
    QSize GetScaledSize(QSize const& size, int dpi = 72) const;

    // The base DPI a screen stands for. The interface is drawn for a 72 DPI
    // base; screens report their logical DPI against the platform's own
    // baseline (72 on macOS, 96 elsewhere), so the logical DPI is taken
    // relative to that baseline and a standard screen gives 72 everywhere.
    static float ScreenBaseDpi(QScreen const* screen);

    // The listener runs on thread (directly when that is the calling thread)
    // with the previous and the current DPI whenever the DPI changes; with
    // callNow also once at once with 72 and the current DPI.
    Listener AddOnDpiChangedCallback(QThread* thread, std::function<void(int, int)> const& function, bool callNow);
    // A listener whose owner goes away; a call already posted still runs.
    void RemoveOnDpiChangedCallback(Listener const& listener);

private:
    DpiManager() = default;

    mutable QMutex mMutex;
    // Stores one of the two factors and tells the listeners when the current
    // DPI changed.
    void SetFactor(float DpiManager::*factor, float value);

    float mDpi = BASE_DPI;
    float mMultiplier = 1.0f;
    Callbacks mCallbacks;
};
