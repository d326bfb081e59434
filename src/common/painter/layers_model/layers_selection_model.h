#pragma once

#include <QItemSelectionModel>

// Keeps the layers view's selection on whole rows (columns 1 to the last;
// the visibility column is never selected) and frozen while blocked.
class LayersSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    explicit LayersSelectionModel(QAbstractItemModel* model);

    using QItemSelectionModel::select;
    void select(QItemSelection const& selection, QItemSelectionModel::SelectionFlags command) override;

    // Set while a stroke repaint runs.
    bool mBlocked;

private:
    QAbstractItemModel* mpModel;
};
