#pragma once

#include <QStyledItemDelegate>

// Draws a cell's picture centred in the cell (from its top-left corner when
// larger), greyed when the item is disabled.
class ItemViewDelegatePixmap : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ItemViewDelegatePixmap(QObject* parent = nullptr);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;

    // Where a picture of the size goes in the cell.
    static QPoint PixmapOrigin(QRect const& cell, QSize const& pixmap);
    // The cell's picture: its decoration, else its display value as a picture.
    static QPixmap CellPixmap(QModelIndex const& index);
};
