#pragma once

#include "undo/action.h"

#include <vector>

class LayerBitmap;
class LayerManager;
class LayersModel;
class PainterQtInterface;

// Layers were replaced by one merged layer. Applied, only this action holds
// the sources; undone, only it holds the merged layer. It frees what it holds
// alone when it goes.
class ActionCollapseLayer : public Action
{
public:
    // positions: of the sources while the merged layer stands at index, below
    // them all; everything already in place.
    ActionCollapseLayer(std::vector<int> positions, int index, PainterQtInterface* painter, LayersModel* layersModel);
    ~ActionCollapseLayer() override;

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }

    PainterQtInterface* mpPainter;
    LayerManager* mpLayerManager;
    LayersModel* mpLayersModel;
    std::vector<int> mPositions;
    std::vector<LayerBitmap*> mLayers;
    LayerBitmap* mpMergedLayer;
    int mIndex;
    // Whether the action is applied (it holds the sources) or undone (it
    // holds the merged layer).
    bool mApplied;
};
