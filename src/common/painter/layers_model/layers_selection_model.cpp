#include "common/painter/layers_model/layers_selection_model.h"

LayersSelectionModel::LayersSelectionModel(QAbstractItemModel* model)
    : QItemSelectionModel(model)
    , mBlocked(false)
    , mpModel(model)
{
}

void LayersSelectionModel::select(QItemSelection const& selection, QItemSelectionModel::SelectionFlags command)
{
    if (mBlocked || command == QItemSelectionModel::NoUpdate)
        return;
    QItemSelection rows;
    int const last = mpModel->columnCount() - 1;
    for (QItemSelectionRange const& range : selection)
        rows.select(mpModel->index(range.top(), 1), mpModel->index(range.bottom(), last));
    QItemSelectionModel::select(rows, command);
}
