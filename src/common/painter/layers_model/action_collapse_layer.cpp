#include "common/painter/layers_model/action_collapse_layer.h"

#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers_model/layer_ownership.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/painter/painter_qt_interface.h"
#include "undo/action_type.h"

ActionCollapseLayer::ActionCollapseLayer(std::vector<int> positions, int index, PainterQtInterface* painter,
                                         LayersModel* layersModel)
    : Action(ActionType::ACTION_COLLAPSE_LAYER)
    , mpPainter(painter)
    , mpLayerManager(painter ? painter->GetLayerManager() : nullptr)
    , mpLayersModel(layersModel)
    , mpMergedLayer(nullptr)
    , mIndex(index)
    , mApplied(true)
{
    mOpenForMerging = true;
    if (!mpLayerManager)
        return;
    for (int position : positions) {
        auto* const layer = dynamic_cast<LayerBitmap*>(mpLayerManager->GetLayerAt(position));
        if (!layer)
            continue;
        mPositions.push_back(position);
        mLayers.push_back(layer);
    }
    mpMergedLayer = dynamic_cast<LayerBitmap*>(mpLayerManager->GetLayerAt(index));
}

ActionCollapseLayer::~ActionCollapseLayer()
{
    if (mApplied) {
        for (LayerBitmap* layer : mLayers)
            delete_layer_held_alone(mpLayerManager, layer);
    } else {
        delete_layer_held_alone(mpLayerManager, mpMergedLayer);
    }
}

void ActionCollapseLayer::Undo()
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    mApplied = false;
    for (std::size_t i = 0; i < mLayers.size(); ++i)
        mpLayersModel->CopyLayerToLayersModel(mLayers[i], mPositions[i]);
    mpLayersModel->RemoveLayerAtPos(mIndex);
    if (!mLayers.empty() && mpLayerManager)
        mpLayerManager->SelectLayer(mLayers.front()->GetId(), true);
}

void ActionCollapseLayer::Redo()
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    mApplied = true;
    mpLayersModel->CopyLayerToLayersModel(mpMergedLayer, mIndex);
    for (std::size_t i = mLayers.size(); i-- > 0;)
        mpLayersModel->RemoveLayerAtPos(mPositions[i]);
}

int ActionCollapseLayer::GetType() const
{
    return ActionType::ACTION_COLLAPSE_LAYER;
}
