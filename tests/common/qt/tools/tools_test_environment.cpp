#include "isolated_settings_environment.h"

namespace {

// The panel stores its tool and its controls in the settings.
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);

} // namespace
