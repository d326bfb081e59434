#include "common/painter/layers_model/layers_model.h"

#include "common/core/dpi_manager.h"
#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/painter.h"
#include "common/painter/painter_qt_interface.h"
#include "parameters/exec_in_thread.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QDataStream>
#include <QItemSelection>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

char const* const LayersModel::kRowListMimeType = "application/vnd.layersmodelrowlist";

// A resource compiled into a static library is linked in only when named.
static void register_layers_model_icons()
{
    Q_INIT_RESOURCE(layers_model_icons);
}

namespace {

QPixmap scaled_icon(char const* path, QSize const& size72)
{
    QPixmap const pixmap(QString::fromLatin1(path));
    if (pixmap.isNull())
        return pixmap;
    return pixmap.scaled(DpiManager::GetInstance().GetScaledSize(size72, 72), Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
}

int thumbnail_side()
{
    int const dpi = DpiManager::GetInstance().GetCurrentDpi();
    return std::max(1, int(std::lround(double(dpi) * 0.3888889)));
}

// The tenth of the progress reached; outside 0 .. 10 for a total of 0.
int progress_tenth(int i, int iMax)
{
    double const percent = double(i) / (double(iMax) * 0.01);
    double const tenth = double(float(percent)) * 0.1;
    if (!std::isfinite(tenth) || tenth > 1e6 || tenth < -1e6)
        return -1;
    return int(tenth);
}

} // namespace

LayersModel::LayersModel(PainterQtInterface* painter, QObject* parent)
    : QAbstractTableModel(parent)
    , mpPainter(painter)
    , mpLayerManager(painter ? painter->GetLayerManager() : nullptr)
    , mpActions(painter ? painter->GetActions() : nullptr)
    , mProgressI(0)
    , mProgressIMax(0)
    , mProgressLayerId(-1)
    , mProgressQuality(false)
{
    static std::once_flag once;
    std::call_once(once, register_layers_model_icons);
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<QItemSelection>("QItemSelection");
}

int LayersModel::rowCount(QModelIndex const& parent) const
{
    if (parent.isValid() || !mpLayerManager)
        return 0;
    return mpLayerManager->GetLayersCount();
}

int LayersModel::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant LayersModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || !mpLayerManager)
        return {};
    Layer* const layer = mpLayerManager->GetLayerAt(index.row());
    if (!layer)
        return {};
    if (role == Qt::BackgroundRole)
        return layer->IsLocked() ? QVariant(QBrush(QColor(25, 25, 25, 255))) : QVariant();

    switch (index.column()) {
    case 0:
        if (role == Qt::DecorationRole) {
            bool const visible = layer->GetParameters().GetBool(LayerParameterIds::VISIBLE)->mValue;
            bool const editable = layer->GetType() == LayerType::EDITABLE;
            char const* path = editable ? (visible ? ":/icons/final/eye-visible-vector.png"
                                                   : ":/icons/final/eye-invisible-vector.png")
                                        : (visible ? ":/icons/final/hires/vel-eye-visible.png"
                                                   : ":/icons/final/hires/vel-eye-invisible.png");
            return scaled_icon(path, QSize(18, 18));
        }
        break;
    case 1:
        if (role == Qt::DecorationRole || role == Qt::DisplayRole) {
            QVariant const cell = ThumbnailCell(layer);
            bool const text = cell.type() == QVariant::String;
            if (text == (role == Qt::DisplayRole))
                return cell;
        }
        break;
    case 2:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QString::fromStdString(layer->GetName());
        break;
    case 3:
        if (role == Qt::DecorationRole) {
            return scaled_icon(layer->IsLocked() ? ":/icons/final/hires/layer-locked-small.png"
                                                 : ":/icons/final/hires/layer-unlocked-small.png",
                               QSize(8, 12));
        }
        break;
    case 4:
        if (role == Qt::DisplayRole) {
            float const opacity = layer->GetParameters().GetFloat(LayerParameterIds::OPACITY)->GetInputValue();
            return QString::number(double(opacity), 'g', 6);
        }
        break;
    default:
        break;
    }
    return {};
}

QVariant LayersModel::ThumbnailCell(Layer* layer) const
{
    int const side = thumbnail_side();
    int const t = progress_tenth(mProgressI, mProgressIMax);
    bool const progressLayer = layer->GetId() == mProgressLayerId;
    auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);

    auto thumbnail = [&]() -> QVariant {
        QImage const image = bitmap ? bitmap->CopyThumbnail() : QImage();
        if (image.isNull())
            return QPixmap();
        return QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };

    if (progressLayer && (t < 0 || t > 10 || (mProgressQuality && t == 10)))
        return thumbnail();
    if (progressLayer) {
        if (mProgressStrip.isNull())
            mProgressStrip = QPixmap(side, int(side * 0.75));
        mProgressStrip.fill(QColor(80, 80, 80, 255));
        QPainter painter(&mProgressStrip);
        painter.setPen(QPen(QColor(164, 164, 164, 255), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        int const lines = mProgressQuality && t > 1 ? t : 1;
        for (int k = 0; k < lines; ++k)
            painter.drawLine(3 * k, 0, 3 * k, mProgressStrip.height());
        painter.end();
        return mProgressStrip;
    }
    if (!bitmap)
        return QString::fromStdString(layer->GetName());
    return thumbnail();
}

QVariant LayersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return QStringLiteral("Visibility");
    if (section == 1)
        return QStringLiteral("Name");
    return {};
}

Qt::ItemFlags LayersModel::flags(QModelIndex const& index) const
{
    // The root takes drops only: item-view code expects nothing else of it.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == 2)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool LayersModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !mpLayerManager)
        return false;
    Layer* const layer = mpLayerManager->GetLayerAt(index.row());
    if (!layer)
        return false;
    auto finishDrawing = [this] {
        if (auto* const painter = dynamic_cast<Painter*>(mpPainter))
            painter->Exec([painter] { painter->FinishDrawing(); }, "");
    };
    switch (index.column()) {
    case 0:
        layer->SetVisible(value.toBool());
        finishDrawing();
        emit dataChanged(index, index);
        return true;
    case 2:
        layer->SetName(value.toString().toUtf8().toStdString());
        emit dataChanged(index, index);
        return true;
    case 3:
        layer->SetLocked(value.toBool());
        finishDrawing();
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumns - 1));
        return true;
    default:
        return false;
    }
}

Qt::DropActions LayersModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList LayersModel::mimeTypes() const
{
    QStringList types = QAbstractTableModel::mimeTypes();
    types << QString::fromLatin1(kRowListMimeType);
    return types;
}

QMimeData* LayersModel::mimeData(QModelIndexList const& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    QMimeData* const data = QAbstractTableModel::mimeData(indexes);
    if (!data)
        return nullptr;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    std::set<int> written;
    for (QModelIndex const& index : indexes) {
        if (index.isValid() && written.insert(index.row()).second)
            stream << qint32(index.row());
    }
    data->setData(QString::fromLatin1(kRowListMimeType), bytes);
    return data;
}

std::vector<int> LayersModel::ReadRowList(QMimeData const* data) const
{
    std::vector<int> rows;
    if (!data || !data->hasFormat(QString::fromLatin1(kRowListMimeType)))
        return rows;
    QByteArray const bytes = data->data(QString::fromLatin1(kRowListMimeType));
    QDataStream stream(bytes);
    while (!stream.atEnd()) {
        qint32 row = 0;
        stream >> row;
        if (stream.status() != QDataStream::Ok)
            break;
        rows.push_back(row);
    }
    return ValidPositions(rows);
}

std::vector<int> LayersModel::ValidPositions(std::vector<int> positions) const
{
    int const count = rowCount();
    positions.erase(std::remove_if(positions.begin(), positions.end(), [count](int p) { return p < 0 || p >= count; }),
                    positions.end());
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

void LayersModel::CreateProgressBar(int i, int iMax, int id, bool quality)
{
    mProgressI = i;
    mProgressIMax = iMax;
    mProgressLayerId = id;
    mProgressQuality = quality;
}

void LayersModel::RunWithGuiPaused(std::function<void()> const& step)
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        step();
        return;
    }
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    step();
}

void LayersModel::RefreshLayerCells(int layerId, int firstColumn, int lastColumn)
{
    if (!mpLayerManager || !mpLayerManager->HasLayer(layerId))
        return;
    QPointer<LayersModel> const model(this);
    exec_in_thread(
        thread(),
        [model, layerId, firstColumn, lastColumn] {
            if (!model || !model->mpLayerManager)
                return;
            int const row = model->mpLayerManager->GetLayerIndex(layerId);
            if (row < 0)
                return;
            emit model->dataChanged(model->index(row, firstColumn), model->index(row, lastColumn), {});
        },
        true, "LayersModel");
}

void LayersModel::SetupLayerParameters(Layer* layer)
{
    auto* const bitmap = dynamic_cast<LayerBitmap*>(layer);
    if (!bitmap)
        return;
    QPointer<LayersModel> const model(this);
    int const id = layer->GetId();
    layer->AddOnParameterChangeCallback(
        thread(),
        [model, id](Parameter* parameter) {
            if (!model || !parameter)
                return;
            switch (parameter->mId) {
            case LayerParameterIds::OPACITY:
                model->RefreshLayerCells(id, 4, 4);
                break;
            case LayerParameterIds::LOCKED:
                model->RefreshLayerCells(id, 0, kColumns - 1);
                break;
            case LayerParameterIds::VISIBLE:
                model->RefreshLayerCells(id, 0, 0);
                break;
            default:
                break;
            }
        },
        true);
    if (bitmap->mpThumbnail) {
        bitmap->mpThumbnail->AddUpdatedCallback(
            thread(),
            [model, id](BoundingBox<int> const) {
                if (model)
                    model->RefreshLayerCells(id, 1, 1);
            },
            true);
    }
}

void LayersModel::SetupNewLayer(Layer* layer)
{
    if (!mpPainter)
        return;
    QPointer<LayersModel> const model(this);
    mpPainter->Exec(
        [model, layer] {
            if (!model)
                return;
            model->SetupLayerParameters(layer);
            if (model->mpLayerManager)
                model->mpLayerManager->RequestFullRedraw();
        },
        "");
}

void LayersModel::ArtworkInitializationFinished()
{
    if (!mpPainter)
        return;
    QPointer<LayersModel> const model(this);
    mpPainter->Exec(
        [model] {
            if (!model || !model->mpLayerManager)
                return;
            for (int row = 0; row < model->rowCount(); ++row)
                model->SetupLayerParameters(model->mpLayerManager->GetLayerAt(row));
        },
        "");
}
