#pragma once

#include <QListView>
#include <QPoint>

class QMimeData;

// A list view for a ListModelDropSort: it works out the insertion row while
// an item is dragged over it, draws its own insertion line and performs the
// drop on its model, keeping the current item current. Only drags that
// started in this view are dropped: the payload is a list of row numbers,
// meaningless on any other list.
class ListViewDropSort : public QListView
{
    Q_OBJECT

public:
    explicit ListViewDropSort(QWidget* parent = nullptr);

    // The row a drop at the viewport position goes before: after the item
    // when at or right of its middle, the end over empty space.
    int GetDropRow(QPoint const& position) const;

protected:
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The drop itself, at mDropRow; false when nothing was dropped.
    bool DropRows(QMimeData const* data, Qt::DropAction action);

    QPoint mDropPos;
    int mDropRow;
};
