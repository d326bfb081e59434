#include "common/core/data_folder_write.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "common/core/messages.h"
#include "common/core/paths.h"

namespace {

QString data_folder_tr(char const* text) { return QCoreApplication::translate("DataFolder", text); }

bool inside(QString const& path, QString const& root)
{
    return !root.isEmpty() && (path == root || path.startsWith(root + '/'));
}

// The real place of path, or of its nearest existing ancestor where a write
// would make the rest; empty when a missing part of the way is a dangling
// link.
QString real_place(QString const& path)
{
    QString place = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(place)) {
        if (QFileInfo(place).isSymLink())
            return QString();
        QString const up = QFileInfo(place).absolutePath();
        if (up == place)
            return QString();
        place = up;
    }
    return QFileInfo(place).canonicalFilePath();
}

} // namespace

QString folder_write_refusal(QString const& path, QString const& folder)
{
    QFileInfo const target(path);
    QString const shown = QDir::toNativeSeparators(target.absoluteFilePath());
    if (target.isSymLink())
        return data_folder_tr(
                   "Refused to write \"%1\": it is a link, and the data folder takes no writes through links.")
            .arg(shown);
    QString const data = QDir::cleanPath(QFileInfo(get_data_location()).absoluteFilePath());
    QString const intended = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString root = real_place(intended);
    if (inside(intended, data) && !inside(root, real_place(data)))
        root.clear();
    QString const landing = real_place(target.absolutePath());
    if (landing.isEmpty())
        return data_folder_tr("Refused to write \"%1\": a folder on its way is a link that leads nowhere.").arg(shown);
    if (root.isEmpty() || !inside(landing, root))
        return data_folder_tr("Refused to write \"%1\": it lies outside the folder \"%2\".")
            .arg(shown, QDir::toNativeSeparators(intended));
    return QString();
}

QString data_folder_write_refusal(QString const& path) { return folder_write_refusal(path, get_data_location()); }

bool folder_write_allowed(QString const& path, QString const& folder)
{
    QString const refusal = folder_write_refusal(path, folder);
    if (!refusal.isEmpty())
        show_warning(refusal);
    return refusal.isEmpty();
}
