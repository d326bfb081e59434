#include "common/painter/layers_model/action_duplicate_layer.h"

#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/layers/layer_bitmap.h"
#include "common/painter/layers_model/layer_ownership.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/painter/painter_qt_interface.h"
#include "undo/action_type.h"

ActionDuplicateLayer::ActionDuplicateLayer(std::vector<int> positions, PainterQtInterface* painter,
                                           LayersModel* layersModel)
    : Action(ActionType::ACTION_DUPLICATE_LAYER)
    , mpPainter(painter)
    , mpLayersModel(layersModel)
    , mOwnsLayers(false)
    , mpLayerManager(painter ? painter->GetLayerManager() : nullptr)
{
    mOpenForMerging = true;
    for (int position : positions) {
        auto* const layer = mpLayerManager ? dynamic_cast<LayerBitmap*>(mpLayerManager->GetLayerAt(position)) : nullptr;
        if (!layer)
            continue;
        mPositions.push_back(position);
        mLayers.push_back(layer);
    }
}

ActionDuplicateLayer::~ActionDuplicateLayer()
{
    if (!mOwnsLayers)
        return;
    for (LayerBitmap* layer : mLayers)
        delete_layer_held_alone(mpLayerManager, layer);
}

void ActionDuplicateLayer::Undo()
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    mOwnsLayers = true;
    for (std::size_t i = mLayers.size(); i-- > 0;)
        mpLayersModel->RemoveLayerAtPos(mPositions[i]);
}

void ActionDuplicateLayer::Redo()
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    mOwnsLayers = false;
    for (std::size_t i = 0; i < mLayers.size(); ++i)
        mpLayersModel->CopyLayerToLayersModel(mLayers[i], mPositions[i]);
}

int ActionDuplicateLayer::GetType() const
{
    return ActionType::ACTION_DUPLICATE_LAYER;
}
