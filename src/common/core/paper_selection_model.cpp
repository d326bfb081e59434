#include "common/core/paper_selection_model.h"

PaperSelectionModel::PaperSelectionModel(QAbstractItemModel* model)
    : QItemSelectionModel(model)
{
}

PaperSelectionModel::PaperSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

void PaperSelectionModel::select(QItemSelection const& selection, QItemSelectionModel::SelectionFlags command)
{
    if (command == QItemSelectionModel::NoUpdate || selection.isEmpty())
        return;
    QItemSelectionModel::select(selection, command);
}
