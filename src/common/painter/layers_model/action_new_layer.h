#pragma once

#include "undo/action.h"

class Layer;
class LayerManager;
class LayersModel;

// A layer was created and inserted. Undone, the layer is out of the stack and
// only this action holds it: it frees it when it goes then.
class ActionNewLayer : public Action
{
public:
    // The layer must already be in place.
    ActionNewLayer(int layerId, LayerManager* layerManager, LayersModel* layersModel);
    ~ActionNewLayer() override;

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }

    int mPosition;
    Layer* mpLayer;
    LayersModel* mpLayersModel;
    LayerManager* mpLayerManager;
    // True while the layer is out of the stack.
    bool mOwnsLayer;
};
