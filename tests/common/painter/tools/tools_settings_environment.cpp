#include "isolated_settings_environment.h"

namespace {

// Settings the tablet tests store stay in this process's own folder.
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);

} // namespace
