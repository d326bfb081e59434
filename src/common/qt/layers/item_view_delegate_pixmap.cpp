#include "common/qt/layers/item_view_delegate_pixmap.h"

#include "common/qt/toolkit/button_icon_states.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

ItemViewDelegatePixmap::ItemViewDelegatePixmap(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QPixmap ItemViewDelegatePixmap::CellPixmap(QModelIndex const& index)
{
    for (int role : {int(Qt::DecorationRole), int(Qt::DisplayRole)}) {
        QVariant const value = index.data(role);
        if (value.canConvert<QPixmap>()) {
            QPixmap const pixmap = value.value<QPixmap>();
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    return QPixmap();
}

QPoint ItemViewDelegatePixmap::PixmapOrigin(QRect const& cell, QSize const& pixmap)
{
    int const dx = pixmap.width() < cell.width() ? (cell.width() - pixmap.width()) / 2 : 0;
    int const dy = pixmap.height() < cell.height() ? (cell.height() - pixmap.height()) / 2 : 0;
    return cell.topLeft() + QPoint(dx, dy);
}

void ItemViewDelegatePixmap::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                   QModelIndex const& index) const
{
    // Background, selection and focus only: the picture is drawn below.
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.features &= ~QStyleOptionViewItem::HasDecoration;
    base.icon = QIcon();
    base.text.clear();
    QStyle* const style = base.widget ? base.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPixmap pixmap = CellPixmap(index);
    if (!pixmap.isNull() && !(option.state & QStyle::State_Enabled)) {
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        image_to_greyscale(image, image, 0.75f);
        pixmap = QPixmap::fromImage(image);
    }
    if (!pixmap.isNull())
        painter->drawPixmap(PixmapOrigin(option.rect, pixmap.size()), pixmap);
    painter->restore();
}

QSize ItemViewDelegatePixmap::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const
{
    return QSize(32, 32);
}
