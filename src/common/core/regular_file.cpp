#include "common/core/regular_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool is_qt_resource(QString const& path) { return path.startsWith(':') || path.startsWith("qrc:"); }

QString not_regular_text() { return QCoreApplication::translate("RegularFile", "It is not a regular file."); }

} // namespace

bool is_regular_file(QString const& path)
{
    if (path.isEmpty())
        return false;
    if (is_qt_resource(path))
        return QFileInfo(path).isFile();
#ifdef Q_OS_UNIX
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
#else
    return QFileInfo(path).isFile();
#endif
}

bool is_known_irregular_file(QString const& path)
{
    if (path.isEmpty() || is_qt_resource(path))
        return false;
#ifdef Q_OS_UNIX
    QByteArray const name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0)
        return false;
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT;
    return !S_ISREG(info.st_mode);
#else
    QFileInfo const info(path);
    return (info.exists() || info.isSymLink()) && !info.isFile();
#endif
}

bool open_regular_file(QFile& file, QString* reason)
{
    QString const path = file.fileName();
    auto refuse = [reason](QString const& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (path.isEmpty() || file.isOpen())
        return refuse(not_regular_text());
    if (is_qt_resource(path))
        return file.open(QIODevice::ReadOnly) || refuse(file.errorString());
#ifdef Q_OS_UNIX
    // Opening a FIFO without a writer waits unless told not to.
    int const fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(qt_error_string(errno));
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse(not_regular_text());
    }
    int const flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        QString const why = qt_error_string(errno);
        ::close(fd);
        return refuse(why);
    }
    return true;
#else
    if (!QFileInfo(path).isFile())
        return refuse(not_regular_text());
    return file.open(QIODevice::ReadOnly) || refuse(file.errorString());
#endif
}
