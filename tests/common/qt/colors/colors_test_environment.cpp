#include "isolated_settings_environment.h"

// The colour-set panel keeps its options and the order of the sets in the
// settings.
static ::testing::Environment* const colors_settings_environment =
    ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);
