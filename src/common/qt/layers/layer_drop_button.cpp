#include "common/qt/layers/layer_drop_button.h"

#include "common/painter/layers_model/layers_model.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

LayerDropButton::LayerDropButton(QWidget* parent)
    : QPushButton(parent)
    , mMimeType(QString::fromLatin1(LayersModel::kRowListMimeType))
{
    setAcceptDrops(true);
}

std::vector<int> LayerDropButton::ReadRows(QMimeData const* data)
{
    std::vector<int> rows;
    QString const type = QString::fromLatin1(LayersModel::kRowListMimeType);
    if (!data || !data->hasFormat(type))
        return rows;
    QByteArray const bytes = data->data(type);
    QDataStream stream(bytes);
    while (!stream.atEnd()) {
        qint32 row = 0;
        stream >> row;
        if (stream.status() != QDataStream::Ok)
            break;
        rows.push_back(row);
    }
    return rows;
}

bool LayerDropButton::Accepts(QDropEvent const* event) const
{
    // A drag from another program has no source object here.
    return event->source() && event->mimeData() && event->mimeData()->hasFormat(mMimeType);
}

void LayerDropButton::dragEnterEvent(QDragEnterEvent* event)
{
    if (Accepts(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LayerDropButton::dropEvent(QDropEvent* event)
{
    if (!Accepts(event)) {
        event->ignore();
        return;
    }
    emit LayersDropped(ReadRows(event->mimeData()));
    event->acceptProposedAction();
}
