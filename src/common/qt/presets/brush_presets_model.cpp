#include "common/qt/presets/brush_presets_model.h"

#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>

#include <QFile>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

#include "common/core/data_folder_write.h"
#include "fileformats/brush_preset.h"

namespace {

constexpr int kIconSide = 58;
// Leaves room for the suffix and a number within the usual 255 bytes.
constexpr int kMaxNameLength = 200;
constexpr int kMaxNumber = 999;

} // namespace

BrushPresetsModel::BrushPresetsModel(QDir const& dir, QObject* parent) : QAbstractListModel(parent), mDir(dir)
{
    mDir.setFilter(QDir::Files);
    mDir.setNameFilters({"*.png"});
    Load();
}

BrushPresetsModel::~BrushPresetsModel()
{
    for (BrushPreset* preset : mPresets)
        delete preset;
}

void BrushPresetsModel::Load()
{
    for (QFileInfo const& file : mDir.entryInfoList()) {
        BrushPreset preset;
        preset.mName = file_name_to_display_name(file.completeBaseName());
        if (!preset.LoadFromFile(file.filePath()))
            continue;
        int row = 0;
        AddPreset(preset, false, &row);
        mFiles[std::size_t(row)] = file.filePath();
    }
}

int BrushPresetsModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : int(mPresets.size());
}

QVariant BrushPresetsModel::data(QModelIndex const& index, int role) const
{
    BrushPreset const* const preset = index.isValid() ? GetPreset(index.row()) : nullptr;
    if (!preset)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return preset->mName;
    case Qt::DecorationRole: {
        QPixmap const scaled
            = preset->mIcon.isNull()
                  ? QPixmap()
                  : preset->mIcon.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QIcon icon;
        icon.addPixmap(scaled, QIcon::Normal, QIcon::Off);
        icon.addPixmap(scaled, QIcon::Selected, QIcon::Off);
        return icon;
    }
    case Qt::UserRole:
    case Qt::UserRole + 1:
        return preset->mIcon;
    default:
        return QVariant();
    }
}

Qt::ItemFlags BrushPresetsModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

int BrushPresetsModel::FindRowByName(QString const& name) const
{
    for (std::size_t i = 0; i < mPresets.size(); ++i) {
        if (mPresets[i]->mName == name)
            return int(i);
    }
    return -1;
}

int BrushPresetsModel::GetSortedRow(QString const& name) const
{
    for (std::size_t i = 0; i < mPresets.size(); ++i) {
        if (QString::localeAwareCompare(name, mPresets[i]->mName) < 0)
            return int(i);
    }
    return int(mPresets.size());
}

QString BrushPresetsModel::PathFor(QString const& name) const { return mDir.absoluteFilePath(name + ".png"); }

bool BrushPresetsModel::NameTaken(QString const& name) const
{
    return FindRowByName(name) >= 0 || QFileInfo::exists(PathFor(name));
}

QString BrushPresetsModel::MakeUniqueName(QString const& name, int& row) const
{
    QRegularExpression const pattern("^" + QRegularExpression::escape(name) + " (\\d+)$");
    std::map<int, int> taken;
    for (std::size_t i = 0; i < mPresets.size(); ++i) {
        QRegularExpressionMatch const match = pattern.match(mPresets[i]->mName);
        bool fits = false;
        int const k = match.hasMatch() ? match.captured(1).toInt(&fits) : 0;
        if (fits)
            taken[k] = int(i);
    }
    auto const numbered = [&](int n) { return QString("%1 %2").arg(name).arg(n, 2, 10, QChar('0')); };
    int n = 2;
    while (n <= kMaxNumber && (taken.count(n) != 0 || NameTaken(numbered(n))))
        ++n;
    if (n > kMaxNumber)
        n = kMaxNumber + 1;
    // Right after the nearest listed copy below the number, or after the name.
    auto const below = taken.lower_bound(n);
    if (below != taken.begin())
        row = std::prev(below)->second + 1;
    else
        row = row + 1;
    return numbered(n);
}

QString BrushPresetsModel::SanitizeName(QString const& name)
{
    QString clean;
    for (QChar const c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || QStringLiteral("/\\<>:\"|?*").contains(c))
            continue;
        clean += c;
    }
    // No hidden files and no ".." of any length.
    clean.replace(QRegularExpression("\\.{2,}"), ".");
    clean = clean.trimmed();
    while (clean.startsWith('.') || clean.startsWith(' '))
        clean.remove(0, 1);
    while (clean.endsWith('.') || clean.endsWith(' '))
        clean.chop(1);
    if (clean.size() > kMaxNameLength)
        clean.truncate(kMaxNameLength);
    return clean.isEmpty() ? DefaultName() : clean;
}

BrushPreset* BrushPresetsModel::AddPreset(BrushPreset const& preset, bool save, int* row)
{
    QString name = SanitizeName(preset.mName);
    int r = FindRowByName(name);
    if (r < 0 && !(save && QFileInfo::exists(PathFor(name)))) {
        r = GetSortedRow(name);
    } else {
        if (r < 0)
            r = GetSortedRow(name) - 1;
        name = file_name_to_display_name(MakeUniqueName(name, r));
    }
    r = std::max(0, std::min(r, int(mPresets.size())));

    auto copy = std::make_unique<BrushPreset>(preset);
    copy->mName = name;
    QString file;
    if (save) {
        file = PathFor(name);
        // The name holds no separator; the check keeps it that way.
        QString const refusal = folder_write_refusal(file, mDir.absolutePath());
        if (!refusal.isEmpty())
            throw std::runtime_error(refusal.toStdString());
        if (QFileInfo(file).absolutePath() != QFileInfo(mDir.absolutePath()).absoluteFilePath()
            || !copy->SaveToFile(file))
            throw std::runtime_error(("Failed to save brush to the file '" + file + "'").toStdString());
    }
    beginInsertRows(QModelIndex(), r, r);
    mPresets.insert(mPresets.begin() + r, copy.get());
    mFiles.insert(mFiles.begin() + r, file);
    endInsertRows();
    if (row)
        *row = r;
    return copy.release();
}

void BrushPresetsModel::RemovePreset(int row)
{
    if (row < 0 || row >= int(mPresets.size()))
        return;
    QString const& file = mFiles[std::size_t(row)];
    if (!file.isEmpty() && QFileInfo::exists(file) && !QFile::remove(file))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    delete mPresets[std::size_t(row)];
    mPresets.erase(mPresets.begin() + row);
    mFiles.erase(mFiles.begin() + row);
    endRemoveRows();
}

BrushPreset* BrushPresetsModel::GetPreset(int row) const
{
    return row >= 0 && row < int(mPresets.size()) ? mPresets[std::size_t(row)] : nullptr;
}

QString BrushPresetsModel::GetFilePath(int row) const
{
    return row >= 0 && row < int(mFiles.size()) ? mFiles[std::size_t(row)] : QString();
}
