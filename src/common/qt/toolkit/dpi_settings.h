#pragma once

// The interface scale's setting, "general/dpi_multiplier". The DPI manager
// sits below the settings, so the window side feeds it.

// Reads the setting into the DPI manager.
void load_dpi_multiplier_setting();

// A new multiplier from the preferences: when it differs from the current
// one it is stored in the setting and applied.
void set_dpi_multiplier(float multiplier);
