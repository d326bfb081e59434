#include "common/qt/dialogs/paper_list_model.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include "common/core/messages.h"
#include "common/core/paths.h"
#include "settings/settings.h"

PaperListModel::PaperListModel(QObject* parent)
    : ListModelDropSort(parent)
    , mProperties{".png", QDir::cleanPath(get_data_location() + "/Papers"), "papers", "current_papers"}
{
}

PaperListModel::Data& PaperListModel::GetDataAt(int row) { return mData[GetIdAt(row)]; }

PaperListModel::Data PaperListModel::FindData(int row, Data const& fallback) const
{
    return mData.value(GetIdAt(row), fallback);
}

PaperListModel::Data PaperListModel::LoadPaper(QFileInfo const& file, QSize const& iconSize)
{
    if (!file.exists())
        return {};
    QPixmap const pixmap(file.absoluteFilePath());
    if (pixmap.isNull())
        return {};
    QRect const corner(0, 0, iconSize.width(), iconSize.height());
    return {corner.isEmpty() ? pixmap : pixmap.copy(corner), file.baseName(), file.absoluteFilePath()};
}

QStringList PaperListModel::ReadOrder() const
{
    Settings settings;
    settings.BeginGroup(mProperties.settingsGroup);
    QStringList const order = settings.GetValue(mProperties.settingsKey).toStringList();
    settings.endGroup();
    return order;
}

void PaperListModel::LoadFolder(QString const& folder, QStringList const& order, QSize const& iconSize)
{
    QDir const dir(folder);
    if (!dir.exists())
        return;
    mLoaded = true;
    QStringList const listed =
        dir.entryList({"*" + mProperties.extension}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (QString const& name : GetMissingFiles(order, listed, folder)) {
        // A name from the settings never reaches outside the folder.
        if (name.contains('/') || name.contains('\\'))
            continue;
        Data data = LoadPaper(QFileInfo(dir, name), iconSize);
        if (data.pixmap.isNull() || data.name.isEmpty() || data.path.isEmpty())
            continue;
        mData[AppendNewId()] = std::move(data);
    }
}

void PaperListModel::Reload()
{
    beginResetModel();
    RemoveIds(0, GetCount());
    mData.clear();
    mLoaded = false;
    LoadFolder(mProperties.folder, ReadOrder(), mIconSize);
    endResetModel();
}

void PaperListModel::SaveOrder()
{
    if (!mLoaded)
        return;
    QStringList order;
    for (int row = 0; row < GetCount(); ++row)
        order << QFileInfo(FindData(row, {}).path).fileName();
    Settings settings;
    settings.BeginGroup(mProperties.settingsGroup);
    settings.setValue(mProperties.settingsKey, order);
    settings.endGroup();
}

int PaperListModel::AddTexture(QString const& path)
{
    mLastError.clear();
    QFileInfo const source(path);
    // Only PNG files are listed: another kind would vanish at the next
    // reload and stay in the folder.
    QImageReader reader(path);
    if (source.suffix().compare("png", Qt::CaseInsensitive) != 0 || reader.format() != "png"
        || reader.read().isNull()) {
        mLastError = tr("The file '%1' is not a PNG picture.").arg(path);
        show_error(mLastError);
        return -1;
    }
    QString const name =
        GetUniqueFileName(source.completeBaseName(), mProperties.extension, mProperties.folder);
    if (name.isEmpty()) {
        mLastError = tr("The folder '%1' does not exist.").arg(mProperties.folder);
        show_error(mLastError);
        return -1;
    }
    QString const target = QDir(mProperties.folder).filePath(name);
    if (!QFile::copy(path, target)) {
        mLastError = tr("Can not copy '%1' to '%2'.").arg(path, target);
        show_error(mLastError);
        return -1;
    }
    Data data = LoadPaper(QFileInfo(target), mIconSize);
    if (data.pixmap.isNull() || data.name.isEmpty() || data.path.isEmpty()) {
        QFile::remove(target);
        mLastError = tr("The file '%1' is not a PNG picture.").arg(path);
        show_error(mLastError);
        return -1;
    }
    beginInsertRows(QModelIndex(), 0, 0);
    mData[PrependNewId()] = std::move(data);
    endInsertRows();
    return 0;
}

QVariant PaperListModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    Data const data = FindData(index.row(), {});
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return data.name;
    case Qt::DecorationRole:
        return CreateIcon(data.pixmap);
    case Qt::UserRole:
        return data.path;
    case GetIdRole:
        return GetIdAt(index.row());
    default:
        return QVariant();
    }
}

bool PaperListModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return false;
    mLastError.clear();
    QString const typed = value.toString().trimmed();
    Data& data = GetDataAt(index.row());
    if (typed.isEmpty() || typed == data.name)
        return false;
    QFileInfo const current(data.path);
    // The typed name is made a plain file name of the folder before anything
    // else, so that no separator or dots lead the file elsewhere.
    QString const target = GetUniqueFileName(typed, "." + current.suffix(), mProperties.folder, current.fileName());
    if (target.isEmpty() || target == current.fileName())
        return false;
    QDir dir(mProperties.folder);
    if (!dir.rename(current.fileName(), target)) {
        mLastError = tr("Can not rename '%1' to '%2'.").arg(current.fileName(), target);
        show_error(mLastError);
        return false;
    }
    QFileInfo const renamed(dir, target);
    data.path = renamed.absoluteFilePath();
    data.name = renamed.baseName();
    emit dataChanged(index, index);
    return true;
}

bool PaperListModel::removeRows(int first, int count, QModelIndex const& parent)
{
    if (parent.isValid() || first < 0 || count <= 0 || first >= rowCount())
        return false;
    mLastError.clear();
    int const last = std::min(first + count, rowCount()) - 1;
    // Rows whose file stays keep their place.
    for (int row = last; row >= first; --row) {
        QString const path = FindData(row, {}).path;
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            mLastError = tr("Can not remove the file '%1'.").arg(path);
            show_error(mLastError);
            continue;
        }
        beginRemoveRows(QModelIndex(), row, row);
        mData.remove(GetIdAt(row));
        RemoveIds(row, 1);
        endRemoveRows();
    }
    return mLastError.isEmpty();
}

Qt::ItemFlags PaperListModel::flags(QModelIndex const& index) const
{
    Qt::ItemFlags flags = ListModelDropSort::flags(index);
    if (index.isValid())
        flags |= Qt::ItemIsEditable;
    return flags;
}
