#pragma once

#include "undo/action.h"

#include <vector>

class LayerManager;
class LayersModel;

// Layers were moved as a block before another row.
class ActionChangeLayerOrder : public Action
{
public:
    // Built before the move; rows ascending without repeats, target counted
    // in the order before the move (0 .. count).
    ActionChangeLayerOrder(std::vector<int> const& rows, int target, LayerManager* layerManager,
                           LayersModel* layersModel);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }
    // Called after the move, right before the action goes to the stack.
    void Finish() {}

    LayerManager* mpLayerManager;
    LayersModel* mpLayersModel;
    std::vector<int> mRows;
    int mTarget;
};
