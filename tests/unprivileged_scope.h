#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <unistd.h>

// Folder and file permissions bind the whole process within one scope, the
// superuser too: as root the process takes an ordinary user's effective ids
// (every thread: glibc sets them on all of them) and hands it the folder the
// test works in, and takes root's back at the end (its saved id stays root).
// A test that checks a refused write then runs the same as root in CI as
// under a user, with no special set-up of the machine. Without root it does
// nothing.
class UnprivilegedScope
{
public:
    static constexpr uid_t kUser = 65534;
    static constexpr gid_t kGroup = 65534;

    explicit UnprivilegedScope(QString const& folder) : mRoot(geteuid() == 0)
    {
        if (!mRoot)
            return;
        // The folder and what is in it become the user's; the folders above
        // it are open to everyone to pass through (temporary folders are).
        QByteArray const top = QFile::encodeName(folder);
        bool handed = lchown(top.constData(), kUser, kGroup) == 0;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            handed = lchown(QFile::encodeName(it.next()).constData(), kUser, kGroup) == 0 && handed;
        EXPECT_TRUE(handed) << "the test folder could not be handed to the user";
        mDropped = setegid(kGroup) == 0 && seteuid(kUser) == 0;
        EXPECT_TRUE(mDropped) << "the superuser's rights could not be set aside";
    }

    ~UnprivilegedScope()
    {
        if (!mDropped)
            return;
        EXPECT_EQ(seteuid(0), 0);
        EXPECT_EQ(setegid(0), 0);
    }

    UnprivilegedScope(UnprivilegedScope const&) = delete;
    UnprivilegedScope& operator=(UnprivilegedScope const&) = delete;

private:
    bool mRoot;
    bool mDropped = false;
};
