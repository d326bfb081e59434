#include <gtest/gtest.h>

#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>

#include <memory>

#include "common/core/list_model_drop_sort.h"
#include "common/qt/toolkit/list_view_drop_sort.h"

namespace {

class IdList : public ListModelDropSort
{
public:
    explicit IdList(int count)
    {
        for (int i = 0; i < count; ++i)
            AppendNewId();
    }

    QVariant data(QModelIndex const& index, int role) const override
    {
        if (!index.isValid() || index.row() >= GetCount())
            return {};
        if (role == GetIdRole)
            return GetIdAt(index.row());
        if (role == Qt::DisplayRole)
            return QStringLiteral("Item %1").arg(GetIdAt(index.row()));
        return {};
    }
};

// A horizontal strip of 40-pixel items, the drop reachable as a drag from
// this view would reach it.
class StripView : public ListViewDropSort
{
public:
    StripView()
    {
        setFlow(QListView::LeftToRight);
        setUniformItemSizes(true);
        setGridSize(QSize(40, 30));
        setSpacing(0);
        resize(400, 60);
    }

    bool Drop(QMimeData const* data, int row)
    {
        mDropRow = row;
        return DropRows(data, Qt::MoveAction);
    }

    using ListViewDropSort::dropEvent;
};

std::unique_ptr<QMimeData> rows_payload(std::vector<qint32> const& rows)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 row : rows)
        stream << row;
    auto data = std::make_unique<QMimeData>();
    data->setData("application/vnd.row.list", bytes);
    return data;
}

} // namespace

TEST(ListViewDropSort, TheDropRowIsAfterAnItemFromItsMiddleAndAtTheEndOverEmptySpace)
{
    IdList model(3);
    StripView view;
    view.setModel(&model);
    view.show();
    QRect const first = view.visualRect(model.index(0));
    ASSERT_TRUE(first.isValid());
    int const middle = (first.left() + first.right()) / 2;
    EXPECT_EQ(view.GetDropRow(QPoint(middle - 1, first.center().y())), 0);
    EXPECT_EQ(view.GetDropRow(QPoint(middle, first.center().y())), 1);
    EXPECT_EQ(view.GetDropRow(QPoint(390, first.center().y())), 3);
}

TEST(ListViewDropSort, ADropKeepsTheCurrentItemCurrentWhereverItMoved)
{
    IdList model(5);
    StripView view;
    view.setModel(&model);
    view.setCurrentIndex(model.index(3));
    auto data = rows_payload({1, 3});
    ASSERT_TRUE(view.Drop(data.get(), 0));
    EXPECT_EQ(model.GetIdAt(0), 1);
    EXPECT_EQ(model.GetIdAt(1), 3);
    EXPECT_EQ(view.currentIndex().row(), 1);
}

TEST(ListViewDropSort, WithoutACurrentItemNothingIsDropped)
{
    IdList model(3);
    StripView view;
    view.setModel(&model);
    view.setCurrentIndex(QModelIndex());
    auto data = rows_payload({2});
    EXPECT_FALSE(view.Drop(data.get(), 0));
    EXPECT_EQ(model.GetIdAt(0), 0);
}

TEST(ListViewDropSort, ADragFromOutsideThisViewIsRefused)
{
    IdList model(3);
    StripView view;
    view.setModel(&model);
    view.setCurrentIndex(model.index(0));
    auto data = rows_payload({2});
    QDropEvent event(QPointF(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(model.GetIdAt(0), 0);
    EXPECT_EQ(model.GetIdAt(2), 2);
}
