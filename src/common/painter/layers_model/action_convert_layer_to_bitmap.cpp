#include "common/painter/layers_model/action_convert_layer_to_bitmap.h"

#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/layers_model/layer_ownership.h"
#include "common/painter/layers_model/layers_model.h"
#include "undo/action_type.h"
#include "undo/actions.h"

ActionConvertLayerToBitmap::ActionConvertLayerToBitmap(std::vector<int> positions, LayerManager* layerManager,
                                                       LayersModel* layersModel, PainterInterface*)
    : Action(ActionType::ACTION_CONVERT_LAYER_TO_BITMAP)
    , mpLayerManager(layerManager)
    , mpLayersModel(layersModel)
    , mApplied(true)
{
    mOpenForMerging = true;
    for (int position : positions) {
        auto* const layer = layerManager ? dynamic_cast<LayerBitmap*>(layerManager->GetLayerAt(position)) : nullptr;
        if (!layer)
            continue;
        mPositions.push_back(position);
        mLayers.push_back(layer);
    }
    mBitmapLayers.assign(mLayers.size(), nullptr);
}

ActionConvertLayerToBitmap::~ActionConvertLayerToBitmap()
{
    for (LayerBitmap* layer : mApplied ? mLayers : mBitmapLayers)
        delete_layer_held_alone(mpLayerManager, layer);
}

void ActionConvertLayerToBitmap::Undo()
{
    if (!mpLayersModel || !mpLayerManager)
        return;
    Actions* const actions = mpLayersModel->GetActions();
    Actions_CreateNewActions_ScopedGuard const off(actions);
    for (std::size_t i = 0; i < mPositions.size(); ++i) {
        int const position = mPositions[i];
        // The vector layer goes in first, so the stack never runs empty when
        // the only layer was converted.
        mBitmapLayers[i] = dynamic_cast<LayerBitmap*>(mpLayerManager->GetLayerAt(position));
        mpLayersModel->CopyLayerToLayersModel(mLayers[i], position);
        mpLayersModel->RemoveLayerAtPos(position + 1);
        mpLayerManager->SelectLayerAt(position, true);
    }
    mApplied = false;
}

void ActionConvertLayerToBitmap::Redo()
{
    if (!mpLayersModel || !mpLayerManager)
        return;
    Actions* const actions = mpLayersModel->GetActions();
    Actions_CreateNewActions_ScopedGuard const off(actions);
    for (std::size_t i = 0; i < mPositions.size(); ++i) {
        int const position = mPositions[i];
        if (mBitmapLayers[i]) {
            mpLayersModel->CopyLayerToLayersModel(mBitmapLayers[i], position);
            mpLayersModel->RemoveLayerAtPos(position + 1);
        } else {
            mBitmapLayers[i] = mpLayersModel->ConvertLayersToBitmapLayers(position);
        }
        mpLayerManager->SelectLayerAt(position, true);
    }
    mApplied = true;
}

int ActionConvertLayerToBitmap::GetType() const
{
    return ActionType::ACTION_CONVERT_LAYER_TO_BITMAP;
}
