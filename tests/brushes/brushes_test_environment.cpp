#include "isolated_settings_environment.h"

namespace {

// The fluid parameters and the stroke step read the settings.
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);

} // namespace
