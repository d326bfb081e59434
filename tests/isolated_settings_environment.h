#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "settings/application_info.h"

// Keeps a test process's settings in a folder of its own, so values one test
// stores (paper names, fluid values) never reach another process. A test
// folder registers it once with AddGlobalTestEnvironment.
class IsolatedSettingsEnvironment : public ::testing::Environment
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
