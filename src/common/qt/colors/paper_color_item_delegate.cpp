#include "common/qt/colors/paper_color_item_delegate.h"

#include <QPainter>

#include "common/palettes/colors_model.h"
#include "common/qt/colors/colors_view.h"

PaperColorItemDelegate::PaperColorItemDelegate(ColorsView* view)
    : ListViewItemDelegateInterface(view, QStringLiteral("paperSelect"))
    , mpView(view)
{
    mProperties.mTightFrame = false;
}

void PaperColorItemDelegate::DrawForeground(QRectF const& rect, QPainter* painter, QModelIndex const& index) const
{
    ColorsModel const* model = mpView->GetColorsModel();
    if (!model || index.row() < 0 || index.row() >= model->rowCount())
        return;
    QColor const color = mpView->GetColor(index.row()).mColor;
    painter->save();
    painter->setPen(QPen(color, 0));
    painter->setBrush(QBrush(color));
    painter->drawRect(QRectF(rect.x() + 0.01, rect.y() + 0.01, rect.width() - 0.02, rect.height() - 0.02));
    painter->restore();
}

QSize PaperColorItemDelegate::GetForegroundSize() const
{
    return mpView->iconSize();
}
