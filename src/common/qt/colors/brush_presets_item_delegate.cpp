#include "common/qt/colors/brush_presets_item_delegate.h"

#include <QIcon>
#include <QListWidget>
#include <QPainter>

BrushPresetsItemDelegate::BrushPresetsItemDelegate(QListWidget* list)
    : ListViewItemDelegateInterface(list, QStringLiteral("brushPresets"))
    , mpList(list)
{
}

BrushPresetsItemDelegate::~BrushPresetsItemDelegate() = default;

void BrushPresetsItemDelegate::DrawForeground(QRectF const& rect, QPainter* painter, QModelIndex const& index) const
{
    QListWidgetItem const* item = mpList->item(index.row());
    if (!item)
        return;
    QVariant const decoration = item->data(Qt::DecorationRole);
    QIcon const icon = decoration.canConvert<QIcon>() ? decoration.value<QIcon>() : QIcon();
    QSize const size = mpList->iconSize();
    QPixmap const pixmap = icon.pixmap(size, QIcon::Normal, QIcon::Off);
    painter->drawPixmap(rect, pixmap, QRectF(0, 0, size.width(), size.height()));
}

QSize BrushPresetsItemDelegate::GetForegroundSize() const
{
    return mpList->iconSize();
}
