#pragma once

#include "parameters/bounding_box.h"
#include "undo/action_brush_stroke_fluid.h"

class Fluid;
class FluidEngine;
class LayerManager;

// A scratch copy of the 13 simulation planes around a touch point, so that
// the painter can take back the beginning of a stroke that turns out not to
// be one. Not an undo step. The record is sized once; a press allocates
// nothing.
//
// A copy is good for one restore of the stroke it was taken for: restoring
// it, or Invalidate (the painter calls it when a stroke starts without a
// touch and when a stroke is committed), makes it stale, and a stale copy is
// never written back over newer paint.
class ActionBrushStrokeFluidTemp
{
public:
    // A record of width x height cells; a failed allocation passes on.
    ActionBrushStrokeFluidTemp(LayerManager* manager, Fluid* fluid, int width, int height);

    // The box (canvas pixels) in the cells of the fluid's current engine,
    // cut to the record's size.
    void SetBBox(BoundingBox<int> const& canvasBox);
    // Copies the box from the engine. Out of memory it drops old undo steps
    // and tries again while any go; then the exception passes on.
    void CopyLayer(FluidEngine* engine, int layerId);
    // Writes the copy back into the fluid's current engine, after selecting
    // its layer. False, writing nothing, for a stale copy, one whose layer is
    // not the current layer after the selection, or one taken from another
    // engine's grid (an engine switch commits the stroke a copy was taken
    // for, so such a copy is stale anyway).
    bool RestoreLayer();

    void Invalidate() { mValid = false; }
    bool IsValid() const { return mValid; }
    int GetLayerId() const { return mLayerId; }
    BoundingBox<int> GetBBox() const { return mBBox; }
    ActionBrushStrokeFluid_Layers const& GetLayers() const { return mLayers; }

private:
    LayerManager* mpLayerManager;
    int mLayerId = 0;
    Fluid* mpFluid;
    BoundingBox<int> mBBox;
    ActionBrushStrokeFluid_Layers mLayers;
    bool mValid = false;
    // The engine grid the copy was taken from.
    ActionBrushStrokeFluid_Layers::Grid mGrid;
};
