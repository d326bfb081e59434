#include "fileformats/replacing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSuffixLength = 6;

QString temporary_prefix(QFileInfo const& target) { return "." + target.fileName() + "."; }

bool is_temporary_name(QString const& name, QString const& prefix)
{
    if (name.size() != prefix.size() + kSuffixLength || !name.startsWith(prefix))
        return false;
    for (int i = prefix.size(); i < name.size(); ++i) {
        ushort const c = name[i].unicode();
        bool const alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric)
            return false;
    }
    return true;
}

} // namespace

ReplacingFile::ReplacingFile(QString const& target)
{
    QFileInfo const info(target);
    mTarget = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

ReplacingFile::~ReplacingFile()
{
    if (!mCommitted && !mTemporary.isEmpty())
        QFile::remove(mTemporary);
    Release();
}

void ReplacingFile::Release()
{
    if (mLock >= 0)
        ::close(mLock);
    mLock = -1;
}

bool ReplacingFile::Create()
{
    QFileInfo const info(mTarget);
    QTemporaryFile file(info.absolutePath() + "/" + temporary_prefix(info) + "XXXXXX");
    file.setAutoRemove(false);
    if (!file.open())
        return false;
    mTemporary = file.fileName();
    // The lock lives on the handle kept here, beyond the file's own close;
    // where the file system has no locks the write goes on without one.
    mLock = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (mLock >= 0 && ::flock(mLock, LOCK_EX | LOCK_NB) != 0)
        Release();
    file.close();
    RemoveStaleTemporaries(mTarget);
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
    Release();
    return true;
}

int ReplacingFile::RemoveStaleTemporaries(QString const& target)
{
    QFileInfo const info(target);
    QString const prefix = temporary_prefix(info);
    QDir const folder = info.absoluteDir();
    int removed = 0;
    for (QString const& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!is_temporary_name(name, prefix))
            continue;
        QByteArray const path = QFile::encodeName(folder.filePath(name));
        // Only a plain file of ours, never through a link.
        int const handle = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0)
            continue;
        struct stat status;
        bool const plain = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
        // A running write holds its lock; a killed one holds it no longer.
        if (plain && ::flock(handle, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(handle);
    }
    return removed;
}
