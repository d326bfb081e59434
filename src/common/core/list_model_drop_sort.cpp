#include "common/core/list_model_drop_sort.h"

#include "common/core/row_moves.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kMaxBaseLength = 240;

} // namespace

ListModelDropSort::ListModelDropSort(QObject* parent)
    : QAbstractListModel(parent)
    , mMimeType("application/vnd.row.list")
    , mLastId(-1)
{
}

int ListModelDropSort::rowCount(QModelIndex const&) const
{
    return int(mIds.size());
}

QStringList ListModelDropSort::mimeTypes() const
{
    return {mMimeType};
}

QMimeData* ListModelDropSort::mimeData(QModelIndexList const& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (QModelIndex const& index : indexes) {
        if (index.isValid() && index.row() < rowCount())
            stream << qint32(index.row());
    }
    auto* data = new QMimeData;
    data->setData(mMimeType, bytes);
    return data;
}

bool ListModelDropSort::canDropMimeData(QMimeData const* data, Qt::DropAction, int, int column,
                                        QModelIndex const&) const
{
    return data && data->hasFormat(mMimeType) && column <= 0;
}

bool ListModelDropSort::dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                                     QModelIndex const& parent)
{
    int const count = rowCount();
    if (row < 0 || row > count || !canDropMimeData(data, action, row, column, parent))
        return false;
    if (action == Qt::IgnoreAction)
        return true;

    QByteArray const bytes = data->data(mMimeType);
    QDataStream stream(bytes);
    std::vector<int> rows;
    while (!stream.atEnd()) {
        qint32 value = 0;
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            break;
        if (value >= 0 && value < count)
            rows.push_back(value);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return false;

    beginResetModel();
    std::vector<int> ids = mIds;
    for (RowMove const& move : row_moves(rows, row))
        apply_row_move(ids, move);
    mIds = std::move(ids);
    endResetModel();
    return true;
}

Qt::DropActions ListModelDropSort::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions ListModelDropSort::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::ItemFlags ListModelDropSort::flags(QModelIndex const& index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

int ListModelDropSort::GetIdAt(int row) const
{
    return mIds.at(std::size_t(row));
}

int ListModelDropSort::GetCount() const
{
    return int(mIds.size());
}

int ListModelDropSort::AppendNewId()
{
    mIds.push_back(++mLastId);
    return mLastId;
}

int ListModelDropSort::PrependNewId()
{
    mIds.insert(mIds.begin(), ++mLastId);
    return mLastId;
}

void ListModelDropSort::RemoveIds(int row, int count)
{
    if (count <= 0 || row < 0 || row >= int(mIds.size()))
        return;
    int const end = std::min(int(mIds.size()), row + count);
    mIds.erase(mIds.begin() + row, mIds.begin() + end);
}

QIcon ListModelDropSort::CreateIcon(QPixmap const& pixmap)
{
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    icon.addPixmap(pixmap, QIcon::Selected, QIcon::Off);
    return icon;
}

QString ListModelDropSort::SanitizeFileName(QString const& name)
{
    static QString const forbidden = QStringLiteral("\"*:<>?\\/|%");
    QString text = name.trimmed();
    for (QChar& c : text) {
        if (!c.isPrint() || forbidden.contains(c))
            c = QLatin1Char('_');
    }
    text = text.split(QLatin1Char('.'), Qt::SkipEmptyParts).join(QLatin1Char('.')).trimmed();
    return text.isEmpty() ? QStringLiteral("Color_palette") : text;
}

QString ListModelDropSort::GetUniqueFileName(QString const& name, QString const& extension, QString const& folder,
                                             QString const& replacing)
{
    QDir const dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return QString();

    QString base = SanitizeFileName(name).left(kMaxBaseLength);
    int n = 0;
    static QRegularExpression const numbered(QStringLiteral(" *\\((\\d+)\\) *$"));
    QRegularExpressionMatch const match = numbered.match(base);
    if (match.hasMatch()) {
        bool ok = false;
        n = match.captured(1).toInt(&ok);
        if (!ok)
            n = 0;
        base.truncate(match.capturedStart());
    }

    QStringList const listed = dir.entryList({QStringLiteral("*") + extension}, QDir::Files, QDir::Unsorted);
    for (;;) {
        ++n;
        QString const candidate =
            n <= 1 ? base + extension : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
        // Another file may hold the name in another case; the replaced one holds none.
        bool taken = candidate != replacing && dir.exists(candidate);
        for (QString const& present : listed) {
            if (present != replacing && present.compare(candidate, Qt::CaseInsensitive) == 0)
                taken = true;
        }
        if (!taken)
            return candidate;
    }
}

QStringList ListModelDropSort::GetMissingFiles(QStringList const& saved, QStringList const& present,
                                               QString const& folder)
{
    QDir const dir(folder);
    QStringList result;
    for (QString const& name : present) {
        QFileInfo const info(dir, name);
        bool const known = std::any_of(saved.begin(), saved.end(),
                                       [&](QString const& s) {
                                           QFileInfo const other(dir, s);
                                           // Files that do not exist never compare equal as file infos.
                                           return other == info || other.absoluteFilePath() == info.absoluteFilePath();
                                       });
        if (!known)
            result << name;
    }
    result << saved;
    return result;
}
