#include "brushes/brush_texture_path.h"

#include <QDir>
#include <QFileInfo>

#include "common/core/paths.h"

namespace {

bool inside(QString const& file, QString const& folder)
{
    QString const root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && file.startsWith(root + "/");
}

} // namespace

bool is_brush_texture_path_allowed(QString const& path)
{
    if (path.startsWith(":/"))
        return !path.contains("/../") && QFileInfo(path).isFile();
    QFileInfo const info(path);
    QString const file = info.canonicalFilePath();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    return inside(file, get_data_location() + "/Brushes") || inside(file, get_resources_path() + "/Brushes");
}
