#pragma once

#include <memory>
#include <vector>

#include "common/painter/editors/editor_path.h"
#include "common/painter/action_vector.h"

class BoundingBoxEditor;
class Viewport;

// A drag of one of an editable layer's two boxes: the box of the path (0),
// which moves the points, or the box of its first string (1). Keeps offsets
// of what moved, the box's angle difference, sign factor and scales, and the
// strings state before and after.
class ActionManipulateBoundingBox : public ActionVector
{
public:
    // The viewport is not used.
    ActionManipulateBoundingBox(Editor* editor, Viewport* viewport, LayerEditable* layer, int layerId);
    ~ActionManipulateBoundingBox() override;

    // On the press over a handle, before the box editor sees the press.
    void Start(int boxIndex);
    // On the release, after the box editor saw it.
    void Finish(int unused = 0);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override { return ActionType::ACTION_MANIPULATE_BOUNDING_BOX; }
    int WorksOnLayerWithId() const override { return mLayerId; }

    Editor* mpEditor;
    LayerEditable* mpLayer;
    EditorPath* mpPath;
    BoundingBoxEditor* mpBoundingBoxEditor = nullptr;
    int mLayerId;
    std::vector<Coord2d<float>> mHandlesOld;
    std::vector<TDifference> mHandleDifferences;
    std::vector<EditorPoint> mPointsOld;
    std::vector<TDifference> mPointDifferences;
    int mSignOld = 1;
    int mSignFactor = 1;
    float mAngleOld = 0;
    float mAngleDifference = 0;
    float mSurfaceScaleOld = 1;
    float mSurfaceScaleNew = 1;
    float mScaleXOld = 1;
    float mScaleYOld = 1;
    float mScaleXNew = 1;
    float mScaleYNew = 1;
    std::unique_ptr<StringVec> mpStringsOld;
    std::unique_ptr<StringVec> mpStringsNew;
    int mBoxIndex = 0;

private:
    void Apply(bool undo);
};
