#include "common/qt/colors/gradients_model.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QSaveFile>

#include <stdexcept>

#include "common/core/data_folder_write.h"
#include "common/core/gradient.h"
#include "common/core/metadata_handler.h"

namespace {

QSize const kFilePreviewSize(160, 22);

} // namespace

GradientsModel::GradientsModel(QDir const& dir, QObject* parent) : QAbstractListModel(parent), mDir(dir)
{
    mDir.setFilter(QDir::Files);
    mDir.setNameFilters({"*.png"});
    LoadGradients();
}

GradientsModel::~GradientsModel() = default;

int GradientsModel::rowCount(QModelIndex const&) const
{
    return int(mGradients.size());
}

QVariant GradientsModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    QPixmap const pixmap = mGradients[size_t(index.row())].gradient->GetPixmap(mPixmapSize);
    if (role == Qt::DecorationRole) {
        QIcon icon;
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
        icon.addPixmap(pixmap, QIcon::Selected, QIcon::Off);
        return icon;
    }
    if (role == Qt::UserRole || role == Qt::UserRole + 1)
        return pixmap;
    return QVariant();
}

Qt::ItemFlags GradientsModel::flags(QModelIndex const& index) const
{
    if (index.isValid())
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

Gradient* GradientsModel::GetGradient(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return mGradients[size_t(row)].gradient.get();
}

QString GradientsModel::GetFileName(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return mGradients[size_t(row)].fileName;
}

void GradientsModel::SetPixmapSize(QSize const& size)
{
    mPixmapSize = size;
}

void GradientsModel::LoadGradients()
{
    // One scratch gradient: a file read half-way is overwritten whole by the next one that reads.
    Gradient scratch(QColor(0, 0, 0, 0));
    mDir.refresh();
    for (QFileInfo const& info : mDir.entryInfoList()) {
        scratch.mName = info.baseName();
        if (scratch.ReadFromPngMetadata(info.filePath()))
            Append(scratch, info.fileName());
    }
}

Gradient* GradientsModel::Append(Gradient const& gradient, QString const& fileName)
{
    int const row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    mGradients.push_back(Row{std::make_unique<Gradient>(gradient), fileName});
    endInsertRows();
    return mGradients.back().gradient.get();
}

Gradient* GradientsModel::AddGradient(Gradient const& gradient, bool save)
{
    if (!save)
        return Append(gradient, QString());
    QString const name = GetNewFileName();
    if (name.isEmpty())
        throw std::runtime_error(tr("Failed to save gradient to file").toStdString());
    Gradient saved(gradient);
    saved.mName = QFileInfo(name).baseName();
    WriteFile(saved, mDir.path() + "/" + name);
    return Append(saved, name);
}

void GradientsModel::WriteFile(Gradient const& gradient, QString const& path) const
{
    QByteArray image;
    {
        QBuffer buffer(&image);
        if (!buffer.open(QIODevice::WriteOnly) || !gradient.GetPixmap(kFilePreviewSize).save(&buffer, "PNG"))
            throw std::runtime_error(tr("Failed to save gradient to file").toStdString());
    }
    QByteArray const text = gradient.ToString().toUtf8();
    std::vector<unsigned char> content;
    MetadataHandler handler;
    if (!handler.Write(reinterpret_cast<unsigned char const*>(image.constData()), size_t(image.size()),
                       text.constData(), content))
        throw std::runtime_error(tr("Failed to save gradient metadata to file").toStdString());
    QString const refusal = folder_write_refusal(path, QFileInfo(path).absolutePath());
    if (!refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<char const*>(content.data()), qint64(content.size())) != qint64(content.size())
        || !file.commit())
        throw std::runtime_error(tr("Failed to save gradient to file").toStdString());
}

void GradientsModel::RemoveGradient(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    QString const fileName = mGradients[size_t(row)].fileName;
    if (!fileName.isEmpty()) {
        QFile file(mDir.path() + "/" + fileName);
        if (file.exists())
            file.remove();
    }
    mGradients.erase(mGradients.begin() + row);
    endRemoveRows();
}

QString GradientsModel::GetNewFileName()
{
    mDir.refresh();
    qulonglong largest = 0;
    for (QFileInfo const& info : mDir.entryInfoList()) {
        bool ok = false;
        qulonglong const number = info.baseName().toULongLong(&ok, 10);
        // Larger numbers are not names we make; counting them would leave no name to give.
        if (ok && number <= qulonglong(kMaxFileNumber) && number > largest)
            largest = number;
    }
    if (largest >= qulonglong(kMaxFileNumber))
        return QString();
    return QString::asprintf("%05d.png", int(largest + 1));
}
