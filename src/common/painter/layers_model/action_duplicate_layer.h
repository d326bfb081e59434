#pragma once

#include "undo/action.h"

#include <vector>

class LayerBitmap;
class LayerManager;
class LayersModel;
class PainterQtInterface;

// Copies of layers were inserted. Undone, the copies are out of the stack and
// only this action holds them: it frees them when it goes then.
class ActionDuplicateLayer : public Action
{
public:
    // The copies must already be in place at the positions.
    ActionDuplicateLayer(std::vector<int> positions, PainterQtInterface* painter, LayersModel* layersModel);
    ~ActionDuplicateLayer() override;

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }

    PainterQtInterface* mpPainter;
    LayersModel* mpLayersModel;
    std::vector<int> mPositions;
    std::vector<LayerBitmap*> mLayers;
    bool mOwnsLayers;
    LayerManager* mpLayerManager;
};
