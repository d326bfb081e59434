#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "common/core/paths.h"
#include "scoped_env.h"
#include "settings/application_info.h"
#include "settings/settings.h"

// A data folder and a settings store of the test's own, with a "Languages"
// folder the test fills with catalogues built from tests/data/languages
// (VELLORA_TEST_CATALOGUES names where the build put them).
class LanguageFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        apply_application_identity();
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, mDir.path() + "/config");
        mDataHome = std::make_unique<ScopedEnv>("VELLORA_DATA_DIR", (mDir.path() + "/data").toUtf8());
    }

    void TearDown() override
    {
        mDataHome.reset();
        QString const standard = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config");
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, standard);
    }

    // The folder Language reads, made.
    QString Folder() const
    {
        QString const folder = QDir(get_data_location())
                                   .filePath("Languages");
        QDir().mkpath(folder);
        return folder;
    }

    static QString Catalogue(QString const& stem) { return QString(VELLORA_TEST_CATALOGUES) + "/" + stem + ".lang"; }

    static QByteArray CatalogueBytes(QString const& stem)
    {
        QFile file(Catalogue(stem));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Copies the built catalogues into the folder, each under "<stem>.lang".
    void Install(QStringList const& stems) const
    {
        for (QString const& stem : stems)
            ASSERT_TRUE(QFile::copy(Catalogue(stem), Folder() + "/" + stem + ".lang")) << stem.toStdString();
    }

    static void StoreLanguage(QString const& code)
    {
        Settings settings;
        settings.BeginGroup("general");
        settings.setValue("language", code);
        settings.endGroup();
    }

    static QString StoredLanguage()
    {
        Settings settings;
        settings.BeginGroup("general");
        QString const code = settings.value("language").toString();
        settings.endGroup();
        return code;
    }

    QTemporaryDir mDir;
    std::unique_ptr<ScopedEnv> mDataHome;
};
