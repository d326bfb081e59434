#include "common/core/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool copy_dir_recursive(QString const& source, QString const& target, bool overwrite)
{
    QString const targetPath = QFileInfo(target).absoluteFilePath();
    if (!QDir().mkpath(targetPath))
        return false;

    bool allCopied = true;
    QFileInfoList const entries = QDir(source).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    for (QFileInfo const& entry : entries) {
        QString const to = targetPath + "/" + entry.fileName();
        if (entry.isDir()) {
            allCopied = copy_dir_recursive(entry.absoluteFilePath(), to, overwrite) && allCopied;
            continue;
        }
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
            if (!overwrite)
                continue;
            if (!QFile::remove(to)) {
                allCopied = false;
                continue;
            }
        }
        allCopied = QFile::copy(entry.absoluteFilePath(), to) && allCopied;
    }
    return allCopied;
}
