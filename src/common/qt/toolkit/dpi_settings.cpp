#include "common/qt/toolkit/dpi_settings.h"

#include "common/core/dpi_manager.h"
#include "settings/settings.h"

#include <algorithm>
#include <cmath>

DpiMultiplierChoices const& dpi_multiplier_choices()
{
    static DpiMultiplierChoices const choices = {0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f,
                                                 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f};
    return choices;
}

void load_dpi_multiplier_setting()
{
    Settings settings;
    settings.BeginGroup("general");
    bool ok = false;
    float const multiplier = settings.GetValue("dpi_multiplier", 1.0f).toFloat(&ok);
    settings.endGroup();
    if (!ok || std::isnan(multiplier))
        return;
    // A hand-edited 9 would draw every panel nine times too large.
    DpiMultiplierChoices const& choices = dpi_multiplier_choices();
    DpiManager::GetInstance().SetDpiMultiplier(std::clamp(multiplier, choices.front(), choices.back()));
}

void set_dpi_multiplier(float multiplier)
{
    DpiManager& dpi = DpiManager::GetInstance();
    if (!(multiplier > 0.0f) || std::isinf(multiplier) || multiplier == dpi.GetDpiMultiplier())
        return;
    {
        Settings settings;
        settings.BeginGroup("general");
        // As text: a float would go into the file as an opaque @Variant.
        settings.setValue("dpi_multiplier", QString::number(multiplier));
        settings.endGroup();
    }
    dpi.SetDpiMultiplier(multiplier);
}
