#include <gtest/gtest.h>

#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>

#include <memory>

#include "common/painter/layers_model/layers_model.h"
#include "common/qt/layers/layer_drop_button.h"

namespace {

std::unique_ptr<QMimeData> payload(QByteArray const& bytes, QString const& type = LayersModel::kRowListMimeType)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

QByteArray rows_bytes(std::vector<qint32> const& rows)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 row : rows)
        stream << row;
    return bytes;
}

class OpenButton : public LayerDropButton
{
public:
    using LayerDropButton::dragEnterEvent;
    using LayerDropButton::dropEvent;
};

} // namespace

TEST(LayerDropButton, ReadsTheRowsInTheirOrder)
{
    EXPECT_EQ(LayerDropButton::ReadRows(payload(rows_bytes({3, 1})).get()), (std::vector<int>{3, 1}));
    EXPECT_TRUE(LayerDropButton::ReadRows(payload(QByteArray()).get()).empty());
    EXPECT_TRUE(LayerDropButton::ReadRows(payload(rows_bytes({1}), "text/plain").get()).empty());
    EXPECT_EQ(LayerDropButton::ReadRows(payload(rows_bytes({2, 5}).left(7)).get()), (std::vector<int>{2}));
}

TEST(LayerDropButton, DragsFromOutsideTheProgramOrOfAnotherFormatAreRefused)
{
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    OpenButton button;
    EXPECT_TRUE(button.acceptDrops());
    QSignalSpy dropped(&button, &LayerDropButton::LayersDropped);
    for (auto const& data : {payload(rows_bytes({1})), payload("hello", "text/plain")}) {
        QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        button.dragEnterEvent(&enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(QPointF(2, 2), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        button.dropEvent(&drop);
        EXPECT_FALSE(drop.isAccepted());
    }
    EXPECT_EQ(dropped.count(), 0);
}
