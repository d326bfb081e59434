#include "settings/first_start.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "common/core/data_folder_write.h"
#include "common/core/file_utils.h"
#include "common/core/paths.h"
#include "settings/application_info.h"
#include "settings/settings.h"

FirstStart::FirstStart()
{
    bool firstStartOfVersion = true;
    {
        // Cleared before any copying, so an interrupted installation is not
        // repeated at the next start of the same version.
        Settings settings;
        settings.BeginGroup("first_start");
        QString const key = "first_start_v" + ApplicationInfoBase::GetVersionString();
        firstStartOfVersion = settings.GetValue(key, true).toBool();
        settings.setValue(key, false);
        settings.endGroup();
    }

    if (firstStartOfVersion) {
        for (char const* name : {"Gradients", "Brushes", "Papers", "Languages"})
            CopyResourceFolder(name, true);
    }

    QString const data = get_data_location();
    QFileInfo const presets(data + "/Presets/paper.presets");
    if (presets.exists() && presets.size() == 0)
        CopyResourceFolder("Presets", true);

    for (char const* name : {"Colors", "Gradients", "Brushes", "Papers", "Presets"})
        CopyResourceFolder(name, false);

    QDir().mkpath(data + "/Data");
    RemoveDirectory(data + "/Splash");
}

void FirstStart::CopyResourceFolder(QString const& name, bool overwrite)
{
    QString const source = get_resources_path() + "/" + name;
    if (!QFileInfo(source).isDir())
        return;
    QString const target = get_data_location() + "/" + name;
    // Not into a folder that a link carries elsewhere (a sub folder of it
    // may be one too).
    if (!folder_write_allowed(target, get_data_location()))
        return;
    QDirIterator folders(source, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        QString const inside = target + folders.next().mid(source.size());
        if (!folder_write_allowed(inside, target))
            return;
    }
    copy_dir_recursive(source, target, overwrite);
}

bool FirstStart::RemoveDirectory(QString const& folderPath)
{
    // Without a trailing slash, which would make a link read as its target.
    QString const path = QDir::cleanPath(folderPath);
    QFileInfo const folder(path);
    // A link in place of the folder goes, but what it points at stays.
    if (folder.isSymLink())
        return QFile::remove(path);
    if (!folder.isDir())
        return false;

    QDir const dir(path);
    QFileInfoList const entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (QFileInfo const& entry : entries) {
        bool const isFolder = entry.isDir() && !entry.isSymLink();
        bool const removed = isFolder ? RemoveDirectory(entry.absoluteFilePath()) : QFile::remove(entry.absoluteFilePath());
        if (!removed)
            return false;
    }
    return QDir().rmdir(path);
}
