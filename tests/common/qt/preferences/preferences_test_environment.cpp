#include <gtest/gtest.h>

#include "isolated_settings_environment.h"

namespace {
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new IsolatedSettingsEnvironment);
}
