#include <gtest/gtest.h>

#include <QBrush>
#include <QDataStream>
#include <QMimeData>
#include <QPixmap>

#include <memory>

#include "common/painter/images/image.h"
#include "common/painter/layers/qimage_conversions.h"
#include "common/painter/layers_model/layers_selection_model.h"
#include "layers_model_rig.h"
#include "test_support.h"

namespace {

std::unique_ptr<QMimeData> row_list(std::vector<qint32> const& rows, char const* type = LayersModel::kRowListMimeType)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 row : rows)
        stream << row;
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

// The x of every column of the strip's first row drawn in the line colour.
std::vector<int> line_columns(QPixmap const& pixmap)
{
    QImage const image = pixmap.toImage();
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, image.height() / 2) == QColor(164, 164, 164))
            xs.push_back(x);
    }
    return xs;
}

} // namespace

TEST(LayersModel, ALockedRowAnswersItsBackgroundInEveryColumn)
{
    StackRig rig(3);
    rig.Manager()->GetLayerAt(1)->SetLocked(true);
    LayersModel* const model = rig.Model();
    EXPECT_EQ(model->columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
        QVariant const locked = model->data(model->index(1, column), Qt::BackgroundRole);
        ASSERT_TRUE(locked.canConvert<QBrush>()) << column;
        EXPECT_EQ(locked.value<QBrush>().color(), QColor(25, 25, 25, 255)) << column;
        EXPECT_FALSE(model->data(model->index(0, column), Qt::BackgroundRole).isValid()) << column;
    }
}

TEST(LayersModel, IconsFollowVisibilityLockAndKind)
{
    StackRig rig(2);
    LayersModel* const model = rig.Model();
    rig.Model()->CreateNewLayer(LayerType::EDITABLE, 0, false);
    rig.Manager()->GetLayerAt(0)->SetVisible(false);
    rig.Manager()->GetLayerAt(1)->SetVisible(false);
    rig.Manager()->GetLayerAt(2)->SetLocked(true);
    auto icon = [&](int row, int column) {
        return model->data(model->index(row, column), Qt::DecorationRole).value<QPixmap>().toImage();
    };
    auto resource = [](char const* path, QSize size) {
        return QPixmap(path).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
    };
    QSize const eye(18, 18), lock(8, 12);
    ASSERT_FALSE(icon(0, 0).isNull());
    EXPECT_EQ(icon(0, 0), resource(":/icons/final/eye-invisible-vector.png", eye));
    EXPECT_EQ(icon(1, 0), resource(":/icons/final/hires/vel-eye-invisible.png", eye));
    EXPECT_EQ(icon(2, 0), resource(":/icons/final/hires/vel-eye-visible.png", eye));
    EXPECT_NE(icon(1, 0), icon(2, 0));
    EXPECT_EQ(icon(2, 3), resource(":/icons/final/hires/layer-locked-small.png", lock));
    EXPECT_EQ(icon(1, 3), resource(":/icons/final/hires/layer-unlocked-small.png", lock));
    EXPECT_EQ(icon(1, 3).size(), lock);
    // The display role carries text only, as generic views expect.
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::DisplayRole).isValid());
}

TEST(LayersModel, CellsShowNameAndOpacity)
{
    StackRig rig(2);
    rig.Manager()->GetLayerAt(0)->SetOpacity(0.35f);
    LayersModel* const model = rig.Model();
    EXPECT_EQ(model->data(model->index(0, 2), Qt::DisplayRole).toString(), "L0");
    EXPECT_EQ(model->data(model->index(0, 2), Qt::EditRole).toString(), "L0");
    EXPECT_EQ(model->data(model->index(0, 4), Qt::DisplayRole).toString(), "35");
    EXPECT_FALSE(model->data(model->index(5, 2), Qt::DisplayRole).isValid());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Visibility");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_FALSE(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
}

TEST(LayersModel, TheThumbnailCellShowsTheProgressStripWhileALayerRepaints)
{
    struct Case
    {
        int i;
        int iMax;
        bool quality;
        std::vector<int> lines; // empty: the thumbnail
    };
    Case const cases[] = {
        {5, 10, true, {0, 3, 6, 9, 12}},
        {1, 10, true, {0}},
        {7, 10, false, {0}},
        {10, 10, true, {}},
        {3, 0, true, {}},
    };
    for (Case const& c : cases) {
        StackRig rig(2);
        LayersModel* const model = rig.Model();
        int const id = rig.Manager()->GetLayerAt(1)->GetId();
        model->CreateProgressBar(c.i, c.iMax, id, c.quality);
        QPixmap const cell = model->data(model->index(1, 1), Qt::DecorationRole).value<QPixmap>();
        ASSERT_FALSE(cell.isNull()) << c.i << "/" << c.iMax;
        if (c.lines.empty()) {
            // The white bottom layer's thumbnail.
            EXPECT_EQ(cell.width(), 28);
            EXPECT_TRUE(line_columns(cell).empty());
        } else {
            EXPECT_EQ(cell.size(), QSize(28, 21));
            EXPECT_EQ(line_columns(cell), c.lines) << c.i << "/" << c.iMax;
        }
        // Other rows keep their thumbnails.
        EXPECT_TRUE(line_columns(model->data(model->index(0, 1), Qt::DecorationRole).value<QPixmap>()).empty());
    }
}

TEST(LayersModel, AsConstructedNoRowShowsTheStrip)
{
    StackRig rig(1);
    static_cast<LayerBitmap*>(rig.Manager()->GetLayerAt(0))->UpdateThumbnail();
    QPixmap const cell = rig.Model()->data(rig.Model()->index(0, 1), Qt::DecorationRole).value<QPixmap>();
    ASSERT_FALSE(cell.isNull());
    EXPECT_EQ(cell.toImage().pixelColor(14, 14), QColor(255, 255, 255));
}

TEST(LayersModel, SetDataEditsVisibilityNameAndLockOnly)
{
    StackRig rig(2);
    LayersModel* const model = rig.Model();
    Layer* const layer = rig.Manager()->GetLayerAt(0);
    EXPECT_TRUE(model->setData(model->index(0, 0), false, Qt::EditRole));
    EXPECT_FALSE(layer->IsVisible());
    EXPECT_TRUE(model->setData(model->index(0, 3), true, Qt::EditRole));
    EXPECT_TRUE(layer->IsLocked());
    EXPECT_TRUE(model->setData(model->index(0, 2), QString(), Qt::EditRole));
    EXPECT_EQ(layer->GetName(), "");
    EXPECT_FALSE(model->setData(model->index(0, 2), "x", Qt::DisplayRole));
    EXPECT_FALSE(model->setData(model->index(0, 1), "x", Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 4), 0.5, Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(7, 2), "x", Qt::EditRole));
    EXPECT_EQ(layer->GetName(), "");
    EXPECT_EQ(rig.Undo()->GetCount(), 0);
}

TEST(LayersModel, MimeDataWritesEachDraggedRowOnceInOrder)
{
    StackRig rig(3);
    LayersModel* const model = rig.Model();
    std::unique_ptr<QMimeData> data(model->mimeData(
        {model->index(2, 1), model->index(2, 2), model->index(0, 3), model->index(2, 4), QModelIndex()}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(LayersModel::kRowListMimeType), QByteArray::fromHex("0000000200000000"));
    EXPECT_EQ(model->mimeTypes().last(), LayersModel::kRowListMimeType);
    EXPECT_EQ(model->mimeData({}), nullptr);
}

TEST(LayersModel, ForeignOrOutOfRangePayloadsChangeNothing)
{
    StackRig rig(4);
    LayersModel* const model = rig.Model();
    EXPECT_EQ(model->ReadRowList(row_list({3, 1, 1}).get()), (std::vector<int>{1, 3}));
    EXPECT_TRUE(model->ReadRowList(row_list({4, -1, 1000}).get()).empty());
    EXPECT_TRUE(model->ReadRowList(row_list({1}, "text/plain").get()).empty());
    EXPECT_TRUE(model->ReadRowList(nullptr).empty());
    // A payload cut in the middle of a row yields only the whole rows.
    auto cut = row_list({2, 1});
    cut->setData(LayersModel::kRowListMimeType, cut->data(LayersModel::kRowListMimeType).left(6));
    EXPECT_EQ(model->ReadRowList(cut.get()), (std::vector<int>{2}));

    for (auto const& rows : {std::vector<int>{4, 9}, std::vector<int>{-1}}) {
        model->MoveRow(model->ReadRowList(row_list(std::vector<qint32>(rows.begin(), rows.end())).get()), 0, true);
        model->DuplicateLayersAtPos(rows);
        model->RemoveLayersAtPos(rows, LayersModel::RemoveLayerReason::USER_DELETE);
        EXPECT_EQ(model->CollapseLayers(rows), nullptr);
    }
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"L0", "L1", "L2", "L3"}));
}

TEST(LayersModel, ParameterChangesRefreshTheirCells)
{
    StackRig rig(2);
    LayersModel* const model = rig.Model();
    rig.Model()->ArtworkInitializationFinished();
    std::vector<std::pair<int, int>> changed;
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&](QModelIndex const& a, QModelIndex const& b) {
        changed.emplace_back(a.column(), b.column());
    });
    rig.Manager()->GetLayerAt(1)->SetOpacity(0.5f);
    ASSERT_TRUE(process_events_until([&] { return !changed.empty(); }));
    EXPECT_EQ(changed.back(), std::make_pair(4, 4));
    changed.clear();
    rig.Manager()->GetLayerAt(1)->SetLocked(true);
    ASSERT_TRUE(process_events_until([&] { return !changed.empty(); }));
    EXPECT_EQ(changed.back(), std::make_pair(0, 4));
}

TEST(LayersSelectionModel, SelectionCoversWholeRowsWithoutTheVisibilityColumn)
{
    StackRig rig(4);
    LayersSelectionModel selection(rig.Model());
    selection.select(rig.Model()->index(3, 0), QItemSelectionModel::Select);
    EXPECT_FALSE(selection.isSelected(rig.Model()->index(3, 0)));
    for (int column = 1; column < 5; ++column)
        EXPECT_TRUE(selection.isSelected(rig.Model()->index(3, column))) << column;
    selection.select(rig.Model()->index(1, 2), QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(selection.isSelected(rig.Model()->index(1, 2)));
    selection.mBlocked = true;
    selection.select(rig.Model()->index(2, 2), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(selection.isSelected(rig.Model()->index(3, 2)));
    EXPECT_FALSE(selection.isSelected(rig.Model()->index(2, 2)));
}

TEST(ImageToNewQImage, CopiesTheWholeImageWithItsColours)
{
    Image image(3, 2);
    image.Fill(ColorA8(0, 0, 0, 0));
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(QColor(200, 100, 50, 255));
    source.setPixelColor(2, 1, QColor(10, 20, 30, 255));
    qimage_to_image(&source, &image, BoundingBox<int>(), Coord2d<int>(0, 0));
    QImage const copy = image_to_new_qimage(&image);
    ASSERT_EQ(copy.size(), QSize(3, 2));
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(200, 100, 50, 255));
    EXPECT_EQ(copy.pixelColor(2, 1), QColor(10, 20, 30, 255));
    EXPECT_TRUE(image_to_new_qimage(nullptr).isNull());
}
