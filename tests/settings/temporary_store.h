#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "settings/application_info.h"
#include "settings/settings.h"

// A settings store of the test's own, in a temporary folder, opened under the
// program's organisation and application names.
class TemporaryStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        apply_application_identity();
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, ConfigFolder());
    }

    void TearDown() override
    {
        QString const standard = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config");
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, standard);
    }

    QString ConfigFolder() const { return mDir.path() + "/config"; }

    // The store's file as text, after every Settings made so far has written.
    QString StoreText() const
    {
        QFile file(Settings().fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir mDir;
};
