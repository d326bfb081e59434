#pragma once

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "network/loopback_http_server.h"
#include "scoped_env.h"
#include "settings/application_info.h"
#include "test_support.h"

// The addresses the desktop was asked to open, instead of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void Open(QUrl const& url) { opened.append(url); }
};

// A settings store and data folder of the test's own, the web base on a
// loopback server and a test cipher key, and every address the desktop
// would open caught.
class OnlineFixture : public ::testing::Test
{
protected:
    static constexpr char const* kKeyHex = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
    static constexpr char const* kIvHex = "000102030405060708090a0b0c0d0e0f";

    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        apply_application_identity();
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, mDir.path() + "/config");
        mEnv.push_back(std::make_unique<ScopedEnv>("VELLORA_DATA_DIR", (mDir.path() + "/data").toUtf8()));
        mEnv.push_back(std::make_unique<ScopedEnv>("VELLORA_WEB_URL", server.Base().toUtf8()));
        mEnv.push_back(std::make_unique<ScopedEnv>("VELLORA_SERVICE_KEY", kKeyHex));
        mEnv.push_back(std::make_unique<ScopedEnv>("VELLORA_SERVICE_IV", kIvHex));
        mEnv.push_back(std::make_unique<ScopedEnv>("VELLORA_SERVICE_LINES", QByteArray()));
        for (char const* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, &urls, "Open");
    }

    void TearDown() override
    {
        for (char const* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
        mEnv.clear();
        QString const standard = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config");
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, standard);
    }

    // The application-interface address below the server.
    QString Service(QString const& path) const { return "/products/vellora/app_interface" + path; }

    // The requests made to a path so far.
    int RequestsTo(QString const& path) const { return server.Requests().count(path); }

    LoopbackHttpServer server;
    UrlCatcher urls;

private:
    QTemporaryDir mDir;
    std::vector<std::unique_ptr<ScopedEnv>> mEnv;
};
