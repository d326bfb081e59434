#pragma once

#include "undo/action.h"

#include <vector>

class LayerBitmap;
class LayerManager;
class LayersModel;
class PainterInterface;

// Vector layers were replaced by bitmap layers holding their rendered
// picture. Undo puts the vector layers back and keeps the bitmap layers; Redo
// puts those same bitmap layers back, so later actions that name them still
// find them. Applied, only this action holds the vector layers; undone, only
// it holds the bitmap layers; it frees what it holds alone when it goes.
class ActionConvertLayerToBitmap : public Action
{
public:
    // positions: ascending, each holding a vector layer not yet converted.
    // A position without a layer is left out.
    ActionConvertLayerToBitmap(std::vector<int> positions, LayerManager* layerManager, LayersModel* layersModel,
                               PainterInterface* painter);
    ~ActionConvertLayerToBitmap() override;

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }

    LayerManager* mpLayerManager;
    LayersModel* mpLayersModel;
    std::vector<int> mPositions;
    // The vector layers, one per position.
    std::vector<LayerBitmap*> mLayers;
    // The bitmap layers the conversion made, one per position; known from
    // the first Undo on.
    std::vector<LayerBitmap*> mBitmapLayers;
    // Whether the conversion is applied (the vector layers are held here) or
    // undone (the bitmap layers are).
    bool mApplied;
};
