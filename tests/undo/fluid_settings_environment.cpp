#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "settings/application_info.h"

namespace {

// The fluid controller reads and writes the "fluid" settings; the undo tests
// keep theirs in a folder of their own.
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
