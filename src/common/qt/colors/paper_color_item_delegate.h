#pragma once

#include "common/qt/colors/list_view_item_delegate_interface.h"

class ColorsView;

// The paper colours of the paper selection: each a filled tile.
class PaperColorItemDelegate : public ListViewItemDelegateInterface
{
    Q_OBJECT
public:
    // Styled as "paperSelect"; the view shows the colours.
    explicit PaperColorItemDelegate(ColorsView* view);

    void DrawForeground(QRectF const& rect, QPainter* painter, QModelIndex const& index) const override;
    // The view's icon size.
    QSize GetForegroundSize() const override;

private:
    ColorsView* mpView; // the parent
};
