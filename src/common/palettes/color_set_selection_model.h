#pragma once

#include "common/core/paper_selection_model.h"

// The selection of the colour-set list: a chosen set stays chosen.
class ColorSetSelectionModel : public PaperSelectionModel
{
    Q_OBJECT
public:
    explicit ColorSetSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);
};
