#pragma once

#include <QMutex>

#include <functional>
#include <memory>

#include "parameters/callbacks.h"

class QThread;

// The interface scale: a base DPI of 72 and the user's multiplier; the
// current DPI is the integer part of their product. Sizes drawn for 72 DPI
// are scaled with GetScaledPixels. Any thread.
class DpiManager
{
public:
    static constexpr float BASE_DPI = 72.0f;

    using Callbacks = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int, int>;
    // Names one listener, for its removal.
    using Listener = std::weak_ptr<Callbacks::Callback>;

    static DpiManager& GetInstance();

    float GetDpi() const { return BASE_DPI; }
    float GetDpiMultiplier() const;
    int GetCurrentDpi() const;
    // Tells the listeners (base DPI, current DPI) when the current DPI changes.
    // Values that are not positive numbers are ignored.
    void SetDpiMultiplier(float multiplier);

    // pixels * current DPI / dpi, single precision, rounded half away from
    // zero; a non-zero count keeps at least one pixel of its sign.
    int GetScaledPixels(int pixels, int dpi) const;

    // The listener runs on thread (directly when that is the calling thread)
    // whenever the DPI changes; with callNow also once at once.
    Listener AddOnDpiChangedCallback(QThread* thread, std::function<void(int, int)> const& function, bool callNow);
    // A listener whose owner goes away; a call already posted still runs.
    void RemoveOnDpiChangedCallback(Listener const& listener);

private:
    DpiManager() = default;

    mutable QMutex mMutex;
    float mMultiplier = 1.0f;
    Callbacks mCallbacks;
};
