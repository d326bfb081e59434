#include "common/painter/layers_model/action_delete_layer.h"

#include "common/painter/gui_pause_resume_scoped_guard.h"
#include "common/painter/layers_model/layer_ownership.h"
#include "common/painter/layers_model/layers_model.h"
#include "common/painter/painter_qt_interface.h"
#include "undo/action_type.h"

ActionDeleteLayer::ActionDeleteLayer(std::vector<int> positions, PainterQtInterface* painter,
                                     LayersModel* layersModel)
    : Action(ActionType::ACTION_DELETE_LAYER)
    , mpPainter(painter)
    , mpLayersModel(layersModel)
    , mOwnsLayers(true)
    , mpLayerManager(painter ? painter->GetLayerManager() : nullptr)
{
    mOpenForMerging = true;
    // A position and its layer stay paired: a position without a layer goes
    // with it, or Undo would put the later layers back in the wrong places.
    for (int position : positions) {
        Layer* const layer = mpLayerManager ? mpLayerManager->GetLayerAt(position) : nullptr;
        if (!layer)
            continue;
        mPositions.push_back(position);
        mLayers.push_back(layer);
    }
}

ActionDeleteLayer::~ActionDeleteLayer()
{
    if (!mOwnsLayers)
        return;
    for (Layer* layer : mLayers)
        delete_layer_held_alone(mpLayerManager, layer);
}

void ActionDeleteLayer::Undo()
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    mOwnsLayers = false;
    for (std::size_t i = 0; i < mLayers.size(); ++i)
        mpLayersModel->CopyLayerToLayersModel(mLayers[i], mPositions[i]);
}

void ActionDeleteLayer::Redo()
{
    GUI_PauseResume_ScopedGuard const pause(mpPainter);
    mOwnsLayers = true;
    for (std::size_t i = mLayers.size(); i-- > 0;)
        mpLayersModel->RemoveLayerAtPos(mPositions[i]);
}

int ActionDeleteLayer::GetType() const
{
    return ActionType::ACTION_DELETE_LAYER;
}
