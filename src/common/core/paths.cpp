#include "common/core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The folder an environment variable names, cleaned; empty when it is unset or empty.
QString folder_from_environment(char const* name)
{
    QString const value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

} // namespace

QString get_data_location()
{
    QString const overridden = folder_from_environment("VELLORA_DATA_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString get_resources_path()
{
    QString const overridden = folder_from_environment("VELLORA_RESOURCES_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return find_resources_beside(QCoreApplication::applicationDirPath());
}

QString get_pictures_location()
{
    QString const overridden = folder_from_environment("VELLORA_PICTURES_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString find_resources_beside(QString const& programDir)
{
    QString const buildTree = QDir::cleanPath(programDir + "/resources");
    QString const installTree = QDir::cleanPath(programDir + "/../share/vellora/resources");
    for (QString const& candidate : {buildTree, installTree}) {
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return buildTree;
}

QString get_temp_location()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString get_home_location()
{
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}
