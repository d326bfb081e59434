#pragma once

// The interface scale's setting, "general/dpi_multiplier". The DPI manager
// sits below the settings, so the window side feeds it.

#include <array>

// The interface scales the preferences offer, ascending.
using DpiMultiplierChoices = std::array<float, 14>;
DpiMultiplierChoices const& dpi_multiplier_choices();

// Reads the setting into the DPI manager; a stored value outside the offered
// scales is taken as the nearest of them, one that is no number not at all.
void load_dpi_multiplier_setting();

// A new multiplier from the preferences: when it differs from the current
// one it is stored in the setting and applied.
void set_dpi_multiplier(float multiplier);
