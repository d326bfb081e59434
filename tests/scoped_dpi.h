#pragma once

#include "common/core/dpi_manager.h"

// Keeps the interface scale (the base DPI and the multiplier) for one scope
// and puts both back when it goes, even past a failed assertion. A shown main
// window takes its screen's DPI, and tests set the multiplier; the tests run
// after them in the same process expect the scale they found. ScopedDpi::Base
// also starts the scope at 72 DPI and a multiplier of 1, the scale the window
// sizes are drawn for.
class ScopedDpi
{
public:
    enum Start { AsFound, Base };

    explicit ScopedDpi(Start start = AsFound)
        : mDpi(DpiManager::GetInstance().GetDpi()), mMultiplier(DpiManager::GetInstance().GetDpiMultiplier())
    {
        if (start == Base) {
            DpiManager::GetInstance().SetDpi(DpiManager::BASE_DPI);
            DpiManager::GetInstance().SetDpiMultiplier(1.0f);
        }
    }
    ~ScopedDpi()
    {
        DpiManager::GetInstance().SetDpiMultiplier(mMultiplier);
        DpiManager::GetInstance().SetDpi(mDpi);
    }
    ScopedDpi(ScopedDpi const&) = delete;
    ScopedDpi& operator=(ScopedDpi const&) = delete;

private:
    float mDpi;
    float mMultiplier;
};
