#pragma once

#include "common/qt/colors/list_view_item_delegate_interface.h"

class QListWidget;

// The brush-texture tiles: each item's icon scaled into its tile.
class BrushPresetsItemDelegate : public ListViewItemDelegateInterface
{
    Q_OBJECT
public:
    // Styled as "brushPresets"; the list holds the items.
    explicit BrushPresetsItemDelegate(QListWidget* list);
    ~BrushPresetsItemDelegate() override;

    void DrawForeground(QRectF const& rect, QPainter* painter, QModelIndex const& index) const override;
    // The list's icon size.
    QSize GetForegroundSize() const override;

private:
    QListWidget* mpList; // the parent
};
