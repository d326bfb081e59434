#include "isolated_settings_environment.h"

// The set list keeps its order in the settings.
static ::testing::Environment* const palettes_settings_environment =
    ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);
