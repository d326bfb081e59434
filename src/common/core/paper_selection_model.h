#pragma once

#include <QItemSelectionModel>

// A selection model whose selection cannot be emptied: a request without
// flags or with an empty selection (a click into empty space) is ignored.
class PaperSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    explicit PaperSelectionModel(QAbstractItemModel* model = nullptr);
    PaperSelectionModel(QAbstractItemModel* model, QObject* parent);

    using QItemSelectionModel::select;
    void select(QItemSelection const& selection, QItemSelectionModel::SelectionFlags command) override;
};
