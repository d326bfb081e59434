#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "settings/application_info.h"

namespace {

// Every fluid test process keeps its settings in a folder of its own, so
// paper names and values that one test stores never reach another.
class FluidSettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mDir = std::make_unique<QTemporaryDir>();
        apply_application_identity();
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, mDir->path());
    }

    void TearDown() override { mDir.reset(); }

private:
    std::unique_ptr<QTemporaryDir> mDir;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new FluidSettingsEnvironment);

} // namespace
