#pragma once

#include <vector>

#include "common/painter/images/image.h"
#include "parameters/bounding_box.h"
#include "parameters/color_a.h"
#include "undo/action.h"

class LayerManager;

// The process-wide copy of the current bitmap layer as it was before the
// change being recorded. The painter keeps it equal to that layer between
// changes; bitmap actions read their "before" pixels from it.
class ActionBrushStrokeBitmap_Snapshot
{
public:
    // To width x height, all pixels 0.
    void Resize(int width, int height);
    void CopyBBoxFrom(Image const* layer, BoundingBox<int> const& box);
    void CopyFrom(Image const* layer);

    Image mImage;
};

// The undo record of one change of a bitmap layer's pixels (a stroke, a
// fill, clearing the layer, an effect over the whole layer): per channel of
// the touched box the magnitude of the change, run-encoded when smaller, and
// its direction as one bit. Undo and Redo add the differences back in place.
//
// A newer action merges into this one only when it is on the same layer and
// changed no pixel: merging keeps only the older record, so any real change
// of the newer one would be lost to undo.
class ActionBrushStrokeBitmap : public Action
{
public:
    // kind: 0 an edit of the pixels, 1 the layer cleared, 2 a flood fill
    // with the given colours.
    ActionBrushStrokeBitmap(int layerId, LayerManager* manager, int kind, std::vector<ColorA8> const& colors);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override { return ActionType::ACTION_BRUSH_STROKE_BITMAP; }
    int WorksOnLayerWithId() const override { return -1; }
    void MergeWith(Action* other) override {}
    bool IsMergableWith(Action* other) override;
    // The touched box is not empty.
    bool IsValid() const override;

    // Grows the touched box by box; an empty box is ignored.
    void AddBBox(BoundingBox<int> box);
    // Records the box against the snapshot; when memory runs out it drops the
    // oldest undo steps and tries again while that frees anything, then
    // passes the exception on. A box reaching outside the layer is cut to it.
    void Finish();

    // Whether the record holds a change of any pixel.
    bool ChangesAnything() const;

    LayerManager* mpLayerManager;
    int mLayerId;
    std::vector<unsigned char> mMagnitudes;
    std::vector<unsigned char> mSigns;
    std::vector<unsigned char> mRuns;
    BoundingBox<int> mBBox;
    bool mIsPlain = false;
    unsigned char mReferenceValue[4] = {0, 0, 0, 0};
    std::vector<ColorA8> mColors;
    int mKind;

private:
    void FinishOnce();
    void Apply(bool undo);
};
