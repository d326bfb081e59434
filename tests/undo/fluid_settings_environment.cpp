#include "isolated_settings_environment.h"

namespace {

// The fluid controller of the fluid undo tests reads and writes the "fluid" settings.
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);

} // namespace
