#pragma once

#include "undo/action.h"

#include <vector>

class Layer;
class LayerManager;
class LayersModel;
class PainterQtInterface;

// Layers were taken out of the stack. While applied only this action holds
// them and frees them when it goes.
class ActionDeleteLayer : public Action
{
public:
    // The layers must still be in place; a position without a layer is left
    // out together with its layer.
    ActionDeleteLayer(std::vector<int> positions, PainterQtInterface* painter, LayersModel* layersModel);
    ~ActionDeleteLayer() override;

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }

    PainterQtInterface* mpPainter;
    LayersModel* mpLayersModel;
    // Ascending, one per layer of mLayers.
    std::vector<int> mPositions;
    std::vector<Layer*> mLayers;
    bool mOwnsLayers;
    LayerManager* mpLayerManager;
};
