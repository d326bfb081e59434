#include "isolated_settings_environment.h"

namespace {

// The painter and its viewport read their settings.
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);

} // namespace
