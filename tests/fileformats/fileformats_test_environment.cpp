#include "isolated_settings_environment.h"

namespace {

// The fluid parameters of the test artworks read and write the "fluid" settings.
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);

} // namespace
