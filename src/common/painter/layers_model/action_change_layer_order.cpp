#include "common/painter/layers_model/action_change_layer_order.h"

#include "common/core/row_moves.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers_model/layers_model.h"
#include "undo/action_type.h"

ActionChangeLayerOrder::ActionChangeLayerOrder(std::vector<int> const& rows, int target, LayerManager* layerManager,
                                               LayersModel* layersModel)
    : Action(ActionType::ACTION_CHANGE_LAYER_ORDER)
    , mpLayerManager(layerManager)
    , mpLayersModel(layersModel)
    , mRows(rows)
    , mTarget(target)
{
    mOpenForMerging = true;
}

void ActionChangeLayerOrder::Redo()
{
    std::vector<int> ids;
    for (int row : mRows)
        ids.push_back(mpLayerManager->GetLayerIdAt(row));
    mpLayersModel->MoveRow(mRows, mTarget, false);
    std::vector<int> positions;
    for (int id : ids)
        positions.push_back(mpLayerManager->GetLayerIndex(id));
    mpLayerManager->SetSelectedLayers(positions);
}

void ActionChangeLayerOrder::Undo()
{
    std::vector<int> rows = mRows;
    for (RowMove const& move : inverse_row_moves(rows, mTarget)) {
        int const source = std::get<0>(move);
        int const destination = std::get<1>(move);
        if (destination != source)
            mpLayersModel->MoveRow({source}, destination, false);
    }
    mpLayerManager->SetSelectedLayers(mRows);
}

int ActionChangeLayerOrder::GetType() const
{
    return ActionType::ACTION_CHANGE_LAYER_ORDER;
}
