#include "common/painter/layers_model/action_new_layer.h"

#include "common/painter/layers_model/layer_ownership.h"
#include "common/painter/layers_model/layers_model.h"
#include "undo/action_type.h"

ActionNewLayer::ActionNewLayer(int layerId, LayerManager* layerManager, LayersModel* layersModel)
    : Action(ActionType::ACTION_NEW_LAYER)
    , mPosition(layerManager->GetLayerIndex(layerId))
    , mpLayer(layerManager->GetLayer(layerId))
    , mpLayersModel(layersModel)
    , mpLayerManager(layerManager)
    , mOwnsLayer(false)
{
    mOpenForMerging = true;
}

ActionNewLayer::~ActionNewLayer()
{
    if (mOwnsLayer)
        delete_layer_held_alone(mpLayerManager, mpLayer);
}

void ActionNewLayer::Undo()
{
    mpLayersModel->RemoveLayerAtPos(mPosition);
    mOwnsLayer = mpLayerManager->GetLayer(mpLayer->GetId()) != mpLayer;
}

void ActionNewLayer::Redo()
{
    mOwnsLayer = false;
    mpLayersModel->CopyLayerToLayersModel(mpLayer, mPosition);
}

int ActionNewLayer::GetType() const
{
    return ActionType::ACTION_NEW_LAYER;
}
