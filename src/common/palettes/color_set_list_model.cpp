#include "common/palettes/color_set_list_model.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>

#include "common/core/data_folder_write.h"
#include "common/core/messages.h"
#include "common/core/metadata_handler.h"
#include "common/core/paths.h"
#include "common/core/regular_file.h"
#include "settings/settings.h"

namespace {

QString set_list_tr(char const* text)
{
    return QCoreApplication::translate("QAbstractListModel", text);
}

QString colors_text(ColorSet const& colorSet)
{
    QString text;
    QTextStream stream(&text);
    for (NamedColor const& color : colorSet.GetColors())
        color.WriteLine(stream);
    stream.flush();
    return text;
}

void show_write_error(QString const& path)
{
    show_error(set_list_tr("Can't write color palette into file:\n'%1',\nplease use different name without special "
                           "chars or check permissions.")
                   .arg(path));
}

// The path a set file named fileName is written to (PathInFolder's answer),
// or empty with the user told why: a link planted under that name, or no
// usable path at all.
QString writable_path(QString const& path, QString const& folder, QString const& fileName)
{
    if (folder.isEmpty() || fileName.isEmpty())
        return QString();
    QString const intended = path.isEmpty() ? QDir(folder).filePath(fileName) : path;
    if (!folder_write_allowed(intended, folder))
        return QString();
    if (path.isEmpty())
        show_write_error(intended);
    return path;
}

} // namespace

ColorSetListModel::ColorSetListModel(QObject* parent)
    : ListModelDropSort(parent)
{
    MakeColorsFolder();
    LoadAll();
}

ColorSetListModel::~ColorSetListModel()
{
    try {
        SaveModified();
        QStringList order;
        for (int row = 0; row < GetCount(); ++row) {
            Data const* data = FindData(row);
            if (data && !data->mFileName.isEmpty())
                order << data->mFileName;
        }
        Settings settings;
        settings.BeginGroup(mProperties.mSettingsGroup);
        settings.setValue(mProperties.mSettingsKey, order);
        settings.endGroup();
    } catch (std::exception const& e) {
        try {
            show_error(QString::fromUtf8(e.what()));
        } catch (...) {
        }
    }
}

void ColorSetListModel::MakeColorsFolder()
{
    QString const path = get_data_location() + QStringLiteral("/Colors");
    if (!QDir(path).exists() && !QDir().mkpath(path))
        show_error(set_list_tr("Unable to create the Colors directory '%1'").arg(path));
    QDir const dir(path);
    mProperties.mColorsFolder = dir.exists() ? dir.absolutePath() : QString();
}

QString ColorSetListModel::PathInFolder(QString const& fileName) const
{
    QString const& folder = mProperties.mColorsFolder;
    // Names come from the settings too: only plain names of this folder.
    if (folder.isEmpty() || fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return QString();
    QFileInfo const info(QDir(folder), fileName);
    if (info.exists() || info.isSymLink()) {
        QString const canonical = info.canonicalFilePath();
        if (canonical.isEmpty() || QFileInfo(canonical).absolutePath() != QDir(folder).canonicalPath())
            return QString();
    }
    return info.absoluteFilePath();
}

void ColorSetListModel::LoadAll()
{
    QString const& folder = mProperties.mColorsFolder;
    if (folder.isEmpty())
        return;
    Settings settings;
    settings.BeginGroup(mProperties.mSettingsGroup);
    QStringList const saved = settings.GetValue(mProperties.mSettingsKey, QStringList()).toStringList();
    settings.endGroup();

    QStringList const present =
        QDir(folder).entryList({QStringLiteral("*") + mProperties.mExtension}, QDir::Files, QDir::Unsorted);
    QSet<QString> loaded;
    for (QString const& name : GetMissingFiles(saved, present, folder)) {
        QString const path = PathInFolder(name);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        // A name listed twice would give two rows one file.
        QString const canonical = QFileInfo(path).canonicalFilePath();
        if (loaded.contains(canonical))
            continue;
        Data data;
        if (!ReadColorSetFile(path, data.mColorSet))
            continue;
        loaded.insert(canonical);
        data.mFileName = QFileInfo(path).fileName();
        mData[AppendNewId()] = data;
    }
}

ColorSetListModel::Data const* ColorSetListModel::FindData(int row) const
{
    if (row < 0 || row >= GetCount())
        return nullptr;
    auto const it = mData.find(GetIdAt(row));
    return it == mData.end() ? nullptr : &it->second;
}

ColorSetListModel::Data& ColorSetListModel::GetDataAt(int row)
{
    return mData[GetIdAt(row)];
}

bool ColorSetListModel::IsModified(int row) const
{
    return row >= 0 && row < GetCount() && mModifiedIds.count(GetIdAt(row)) > 0;
}

QVariant ColorSetListModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    static Data const empty;
    Data const* found = FindData(index.row());
    Data const& data = found ? *found : empty;
    QVector<NamedColor> const& colors = data.mColorSet.GetColors();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
    case kNameRole:
        return data.mColorSet.GetName();
    case Qt::DecorationRole:
        return CreateIcon(QPixmap::fromImage(DrawPreview(colors, mIconSize)));
    case kColorsRole: {
        QVariantList list;
        for (NamedColor const& color : colors)
            list << color.mColor;
        return list;
    }
    case kColorNamesRole: {
        QVariantList list;
        for (NamedColor const& color : colors)
            list << color.mName;
        return list;
    }
    case GetIdRole:
        return GetIdAt(index.row());
    default:
        return QVariant();
    }
}

Qt::ItemFlags ColorSetListModel::flags(QModelIndex const& index) const
{
    return ListModelDropSort::flags(index) | Qt::ItemIsEditable;
}

bool ColorSetListModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return false;
    QString const name = value.toString();
    Data& data = GetDataAt(index.row());
    if (name == data.mColorSet.GetName())
        return false;
    Data const before = data;
    data.mColorSet.SetName(name);
    if (!SaveInPlace(index.row())) {
        data = before;
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

bool ColorSetListModel::removeRows(int row, int count, QModelIndex const& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row >= rowCount() || count > rowCount() - row)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int r = row; r < row + count; ++r) {
        int const id = GetIdAt(r);
        auto const it = mData.find(id);
        if (it != mData.end()) {
            QString const path = PathInFolder(it->second.mFileName);
            if (!path.isEmpty())
                QFile::remove(path);
            mData.erase(it);
        }
        mModifiedIds.erase(id);
    }
    RemoveIds(row, count);
    endRemoveRows();
    return true;
}

int ColorSetListModel::AddColorSet(ColorSet const& colorSet)
{
    QString fileName = GetUniqueFileName(colorSet.GetName(), mProperties.mExtension, mProperties.mColorsFolder);
    QString const path = writable_path(PathInFolder(fileName), mProperties.mColorsFolder, fileName);
    if (path.isEmpty() || !WriteColorSetFile(path, colorSet))
        fileName.clear();
    beginInsertRows(QModelIndex(), 0, 0);
    mData[PrependNewId()] = Data{colorSet, fileName};
    endInsertRows();
    return 0;
}

void ColorSetListModel::SetColors(QVector<NamedColor> colors, QModelIndex const& index)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return;
    std::stable_sort(colors.begin(), colors.end(),
                     [](NamedColor const& a, NamedColor const& b) { return a.mIndex > b.mIndex; });
    GetDataAt(index.row()).mColorSet.GetColors() = colors;
    mModifiedIds.insert(GetIdAt(index.row()));
    emit dataChanged(index, index);
}

void ColorSetListModel::SaveModified()
{
    if (mModifiedIds.empty())
        return;
    for (int row = 0; row < GetCount(); ++row) {
        int const id = GetIdAt(row);
        if (mModifiedIds.count(id) && SaveInPlace(row))
            mModifiedIds.erase(id);
    }
}

bool ColorSetListModel::SaveInPlace(int row)
{
    QString const& folder = mProperties.mColorsFolder;
    if (folder.isEmpty())
        return false;
    Data& data = GetDataAt(row);
    QString const oldPath = PathInFolder(data.mFileName);
    bool const hasOld = !oldPath.isEmpty() && QFileInfo::exists(oldPath);
    // The set's own file does not keep it from its plain name.
    QString const fileName = GetUniqueFileName(data.mColorSet.GetName(), mProperties.mExtension, folder,
                                               hasOld ? data.mFileName : QString());
    QString const path = writable_path(PathInFolder(fileName), folder, fileName);
    // Written whole to a temporary file beside it and renamed over it, so
    // the old picture stays until the new one is complete.
    if (path.isEmpty() || !WriteColorSetFile(path, data.mColorSet))
        return false;
    if (hasOld && QFileInfo(oldPath).canonicalFilePath() != QFileInfo(path).canonicalFilePath()
        && !QFile::remove(oldPath)) {
        // Two files of one set would load as two sets.
        QFile::remove(path);
        return false;
    }
    data.mFileName = fileName;
    return true;
}

QImage ColorSetListModel::DrawPreview(QVector<NamedColor> const& colors, QSize const& size)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    int const n = colors.size();
    double const w = size.width();
    double const h = size.height();
    int rows = 0;
    int columns = 0;
    double best = 0.0;
    for (int r = 1; r <= n; ++r) {
        int const c = (n + r - 1) / r;
        double side = w / c;
        if (side * r > h)
            side = h / r;
        if (side > best) {
            best = side;
            rows = r;
            columns = c;
        }
    }
    if (n == 0 || best <= 0.0)
        return image;

    double cellHeight = (h - 1.0) / rows;
    double cellWidth = (w - 1.0) / columns;
    // One or two colours stretch to fill the picture; more are square.
    if (n > 2)
        cellHeight = cellWidth = std::min(cellHeight, cellWidth);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int k = 0; k < n; ++k) {
        int const row = k / columns;
        int const column = k % columns;
        int const top = int(std::floor(row * cellHeight + 1.0));
        int const bottom = int(std::floor((row + 1) * cellHeight + 1.0)) - 2;
        int const left = int(std::floor(column * cellWidth + 1.0));
        int const right = int(std::floor((column + 1) * cellWidth + 1.0)) - 2;
        if (bottom >= top && right >= left)
            painter.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), colors.at(k).mColor);
    }
    return image;
}

bool ColorSetListModel::ReadColorSetFile(QString const& path, ColorSet& colorSet)
{
    QFile file(path);
    if (!open_regular_file(file) || file.size() > kMaxFileBytes)
        return false;
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return false;

    MetadataHandler handler;
    MetadataHandler::Texts texts;
    if (!handler.ReadTexts(reinterpret_cast<unsigned char const*>(bytes.constData()), std::size_t(bytes.size()), texts))
        return false;
    auto const name = texts.find(QStringLiteral("Name").toStdString());
    auto const colors = texts.find(QStringLiteral("Colors").toStdString());
    if (name == texts.end() || colors == texts.end())
        return false;

    // The size comes from the header; the pixels are decoded only below the cap.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize const size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxFilePixels)
        return false;
    QImage image;
    if (!reader.read(&image))
        return false;

    ColorSet read;
    read.SetName(QString::fromStdString(name->second));
    QString text = QString::fromStdString(colors->second);
    QTextStream stream(&text);
    while (!stream.atEnd()) {
        NamedColor color;
        if (color.ReadLine(stream))
            read.GetColors().push_back(color);
    }
    colorSet = read;
    return true;
}

bool ColorSetListModel::WriteColorSetFile(QString const& path, ColorSet const& colorSet)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(DrawPreview(colorSet.GetColors(), QSize(kFileImageSize, kFileImageSize)))) {
        show_write_error(path);
        return false;
    }
    MetadataHandler handler;
    std::vector<unsigned char> out;
    MetadataHandler::Texts const texts = {
        {"Name", colorSet.GetName().toStdString()},
        {"Colors", colors_text(colorSet).toStdString()},
    };
    if (!handler.WriteTexts(reinterpret_cast<unsigned char const*>(png.constData()), std::size_t(png.size()), texts,
                            out)) {
        show_write_error(path);
        return false;
    }
    if (!folder_write_allowed(path, QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<char const*>(out.data()), qint64(out.size())) != qint64(out.size())
        || !file.commit()) {
        show_write_error(path);
        return false;
    }
    return true;
}
