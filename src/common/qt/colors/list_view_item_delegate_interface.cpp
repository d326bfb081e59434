#include "common/qt/colors/list_view_item_delegate_interface.h"

#include <QPainter>

#include <cmath>

namespace {

bool on_half_pixel(double value)
{
    double const fraction = value - std::trunc(value);
    return fraction > 0.49 && fraction < 0.51;
}

int tile_pixels(QString const& length)
{
    return ListViewItemProperties::ToPixels(length);
}

} // namespace

ListViewItemDelegateInterface::ListViewItemDelegateInterface(QObject* parent, QString const& name)
    : QItemDelegate(parent)
    , mProperties(name)
{
}

QRectF ListViewItemDelegateInterface::GetTileRect(QRect const& cell) const
{
    int const margin = tile_pixels(mProperties.mMargin) + (mProperties.mTightFrame ? 0 : 2);
    int const inset = int(std::floor(margin / 2.0));
    QRectF tile(cell.x() + inset, cell.y() + inset, cell.width() - 2 * inset, cell.height() - 2 * inset);
    if (margin % 2 != 0)
        tile.translate(0.5, 0.5);
    return tile;
}

QRectF ListViewItemDelegateInterface::AvoidHalfPixels(QRectF const& rect)
{
    double top = rect.top();
    double left = rect.left();
    double height = rect.height();
    double width = rect.width();
    if (on_half_pixel(top)) {
        top += 0.01;
        height -= 0.01;
    }
    if (on_half_pixel(left)) {
        left += 0.01;
        width -= 0.01;
    }
    if (on_half_pixel(top + height))
        height -= 0.01;
    if (on_half_pixel(left + width))
        width -= 0.01;
    return QRectF(left, top, width, height);
}

void ListViewItemDelegateInterface::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                          QModelIndex const& index) const
{
    // The style sheet reaches a never-shown widget when it is polished.
    const_cast<ListViewItemProperties&>(mProperties).ensurePolished();
    painter->save();
    bool const selected = option.state & QStyle::State_Selected;
    QPen pen(selected ? mProperties.mBorderColorSelected : mProperties.mBorderColor);
    pen.setWidth(tile_pixels(mProperties.mBorderWidth));
    painter->setPen(pen);
    bool const hovered = option.state & QStyle::State_MouseOver;
    painter->setBrush(QBrush(hovered ? mProperties.mBackgroundColorHover : mProperties.mBackgroundColor));

    painter->setRenderHint(QPainter::Antialiasing, true);
    QRectF const tile = GetTileRect(option.rect);
    painter->drawRoundedRect(tile, tile_pixels(mProperties.mBorderXRadius), tile_pixels(mProperties.mBorderYRadius),
                             Qt::AbsoluteSize);
    painter->setRenderHint(QPainter::Antialiasing, false);

    double const gap = pen.width() + tile_pixels(mProperties.mBackgroundMargin);
    QRectF const inner = AvoidHalfPixels(tile.adjusted(gap, gap, -gap, -gap));
    painter->save();
    DrawForeground(inner, painter, index);
    painter->restore();
    painter->restore();
}

QSize ListViewItemDelegateInterface::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const
{
    const_cast<ListViewItemProperties&>(mProperties).ensurePolished();
    int const frame = 2 * (tile_pixels(mProperties.mBorderWidth) + tile_pixels(mProperties.mBackgroundMargin));
    return GetForegroundSize() + QSize(frame, frame);
}
