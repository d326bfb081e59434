#include "common/qt/toolkit/list_view_drop_sort.h"

#include "common/core/list_model_drop_sort.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>

ListViewDropSort::ListViewDropSort(QWidget* parent)
    : QListView(parent)
    , mDropPos(0, 0)
    , mDropRow(-1)
{
}

int ListViewDropSort::GetDropRow(QPoint const& position) const
{
    QModelIndex const index = indexAt(position);
    if (index.isValid()) {
        QRect const rect = visualRect(index);
        int const middle = (rect.left() + rect.right()) / 2;
        return index.row() + (position.x() >= middle ? 1 : 0);
    }
    return model() ? model()->rowCount() : 0;
}

void ListViewDropSort::dragMoveEvent(QDragMoveEvent* event)
{
    QListView::dragMoveEvent(event);
    mDropPos = event->pos();
    mDropRow = GetDropRow(mDropPos);
    viewport()->update();
}

void ListViewDropSort::dropEvent(QDropEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    if (DropRows(event->mimeData(), event->dropAction()))
        event->accept();
    else
        event->ignore();
}

bool ListViewDropSort::DropRows(QMimeData const* data, Qt::DropAction action)
{
    if (!model())
        return false;
    QVariant const id = currentIndex().data(ListModelDropSort::GetIdRole);
    bool hasId = false;
    int const currentId = id.toInt(&hasId);
    if (!id.isValid() || !hasId)
        return false;
    if (!model()->dropMimeData(data, action, mDropRow, 0, QModelIndex()))
        return false;
    int const count = model()->rowCount();
    for (int row = 0; row < count; ++row) {
        QModelIndex const index = model()->index(row, modelColumn());
        if (index.data(ListModelDropSort::GetIdRole).toInt() == currentId) {
            setCurrentIndex(index);
            break;
        }
    }
    return true;
}

void ListViewDropSort::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (state() != QAbstractItemView::DraggingState || !model())
        return;
    QModelIndex target = indexAt(mDropPos);
    if (!target.isValid())
        target = model()->index(model()->rowCount() - 1, modelColumn());
    QRect const rect = visualRect(target);
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Text), 2));
    bool const after = !target.isValid() || target.row() < mDropRow;
    int const x = after ? rect.right() + 2 : rect.left() + 1;
    painter.drawLine(x, rect.top(), x, rect.bottom());
}
