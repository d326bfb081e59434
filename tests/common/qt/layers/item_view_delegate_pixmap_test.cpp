#include <gtest/gtest.h>

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include "common/qt/layers/item_view_delegate_pixmap.h"

namespace {

// The delegate's drawing of one cell holding a red picture of the size, into
// a transparent picture of the cell's size.
QImage paint_cell(QSize const& pixmap, QSize const& cell, bool enabled)
{
    QStandardItemModel model(1, 1);
    QPixmap red(pixmap);
    red.fill(QColor(255, 0, 0));
    model.setData(model.index(0, 0), red, Qt::DecorationRole);
    QImage target(cell, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), cell);
    option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
    ItemViewDelegatePixmap delegate;
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    return target;
}

} // namespace

TEST(ItemViewDelegatePixmap, CentresThePictureOrDrawsItFromTheCornerWhenLarger)
{
    EXPECT_EQ(ItemViewDelegatePixmap::PixmapOrigin(QRect(10, 20, 40, 30), QSize(24, 24)), QPoint(18, 23));
    EXPECT_EQ(ItemViewDelegatePixmap::PixmapOrigin(QRect(10, 20, 32, 32), QSize(40, 40)), QPoint(10, 20));

    QImage const cell = paint_cell(QSize(24, 24), QSize(40, 30), true);
    EXPECT_EQ(cell.pixelColor(8, 3), QColor(255, 0, 0));
    EXPECT_EQ(cell.pixelColor(31, 26), QColor(255, 0, 0));
    EXPECT_EQ(cell.pixelColor(7, 3).alpha(), 0);
    EXPECT_EQ(cell.pixelColor(8, 2).alpha(), 0);
    EXPECT_EQ(cell.pixelColor(32, 26).alpha(), 0);
}

TEST(ItemViewDelegatePixmap, ADisabledItemIsDrawnGrey)
{
    QImage const cell = paint_cell(QSize(24, 24), QSize(40, 30), false);
    QColor const grey = cell.pixelColor(20, 15);
    // Mean of (255, 0, 0) times 0.75, alpha times 0.75.
    EXPECT_NEAR(grey.red(), 63, 1);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_NEAR(grey.alpha(), 191, 1);
}

TEST(ItemViewDelegatePixmap, EveryCellHintsThirtyTwoSquare)
{
    ItemViewDelegatePixmap delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 5);
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(32, 32));
}
