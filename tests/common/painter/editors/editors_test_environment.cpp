#include "isolated_settings_environment.h"

namespace {

// The viewports of the snapping and box-editor tests read their settings.
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);

} // namespace
