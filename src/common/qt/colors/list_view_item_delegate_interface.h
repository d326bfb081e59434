#pragma once

#include <QItemDelegate>
#include <QRectF>

#include "common/qt/colors/list_view_item_properties.h"

// Draws each list item as a rounded, framed tile whose frame shows the
// selection and whose background shows the hover, in the colours the style
// sheet gives the properties object of this name; a subclass draws the
// tile's content.
class ListViewItemDelegateInterface : public QItemDelegate
{
    Q_OBJECT
public:
    ListViewItemDelegateInterface(QObject* parent, QString const& name);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    // The content's size and the frame around it.
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;

    // The content into rect, the inside of the tile; the painter's state is
    // restored afterwards.
    virtual void DrawForeground(QRectF const& rect, QPainter* painter, QModelIndex const& index) const = 0;
    virtual QSize GetForegroundSize() const = 0;

    // The tile drawn in a cell.
    QRectF GetTileRect(QRect const& cell) const;
    // Moves edges that lie on half pixels by 0.01 inward, so that the
    // content is not smeared over two pixel rows.
    static QRectF AvoidHalfPixels(QRectF const& rect);

    ListViewItemProperties& GetProperties() { return mProperties; }
    ListViewItemProperties const& GetProperties() const { return mProperties; }

protected:
    ListViewItemProperties mProperties;
};
