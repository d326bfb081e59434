#include "common/palettes/color_set_selection_model.h"

ColorSetSelectionModel::ColorSetSelectionModel(QAbstractItemModel* model, QObject* parent)
    : PaperSelectionModel(model, parent)
{
}
