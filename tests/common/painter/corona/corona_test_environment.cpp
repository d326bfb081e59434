#include "isolated_settings_environment.h"

namespace {

// The viewports the editors map through read their settings.
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);

} // namespace
