#include "common/qt/toolkit/dpi_settings.h"

#include "common/core/dpi_manager.h"
#include "settings/settings.h"

#include <cmath>

void load_dpi_multiplier_setting()
{
    Settings settings;
    settings.BeginGroup("general");
    bool ok = false;
    float const multiplier = settings.GetValue("dpi_multiplier", 1.0f).toFloat(&ok);
    settings.endGroup();
    if (ok)
        DpiManager::GetInstance().SetDpiMultiplier(multiplier);
}

void set_dpi_multiplier(float multiplier)
{
    DpiManager& dpi = DpiManager::GetInstance();
    if (!(multiplier > 0.0f) || std::isinf(multiplier) || multiplier == dpi.GetDpiMultiplier())
        return;
    {
        Settings settings;
        settings.BeginGroup("general");
        settings.setValue("dpi_multiplier", multiplier);
        settings.endGroup();
    }
    dpi.SetDpiMultiplier(multiplier);
}
