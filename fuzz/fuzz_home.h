#pragma once

// The start-up every fuzz target shares: an application object of the kind
// its readers need, on the offscreen platform, and a fresh temporary folder
// as the data and configuration folders, so no input reads or writes the
// caller's files.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

template <class App>
class FuzzHome
{
public:
    explicit FuzzHome(char const* name)
        : mName(name)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Tiny inputs gain nothing from a thread team, which only spins.
        qputenv("OMP_NUM_THREADS", "1");
        qputenv("VELLORA_DATA_DIR", FilePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", FilePath("config").toUtf8());
        mArgv[0] = mName.data();
        mApp = std::make_unique<App>(mArgc, mArgv);
    }

    QString Path() const { return mDir.path(); }
    QString FilePath(QString const& name) const { return mDir.filePath(name); }

private:
    QTemporaryDir mDir;
    QByteArray mName;
    // The application keeps references to both for its whole life.
    int mArgc = 1;
    char* mArgv[2] = {nullptr, nullptr};
    std::unique_ptr<App> mApp;
};
