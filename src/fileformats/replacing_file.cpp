#include "fileformats/replacing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

ReplacingFile::ReplacingFile(QString const& target)
{
    QFileInfo const info(target);
    mTarget = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

ReplacingFile::~ReplacingFile()
{
    if (!mCommitted && !mTemporary.isEmpty())
        QFile::remove(mTemporary);
}

bool ReplacingFile::Create()
{
    QFileInfo const info(mTarget);
    QTemporaryFile file(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    file.setAutoRemove(false);
    if (!file.open())
        return false;
    mTemporary = file.fileName();
    file.close();
    return true;
}

bool ReplacingFile::Commit()
{
    if (mTemporary.isEmpty() || mCommitted)
        return false;
    QFile::Permissions const permissions = QFileInfo::exists(mTarget)
                                               ? QFile::permissions(mTarget)
                                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                     | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    QFile file(mTemporary);
    if (!file.setPermissions(permissions) || !file.open(QIODevice::ReadOnly))
        return false;
    bool const synced = ::fsync(file.handle()) == 0;
    file.close();
    if (!synced)
        return false;
    // rename() replaces the target atomically; QFile::rename would refuse an existing one.
    if (std::rename(QFile::encodeName(mTemporary).constData(), QFile::encodeName(mTarget).constData()) != 0)
        return false;
    mCommitted = true;
    return true;
}
