#pragma once

#include <memory>
#include <vector>

#include "common/painter/editors/editor_path.h"
#include "common/painter/action_vector.h"

// Points of the path dragged: offsets of the points that moved, and the
// strings state before and after.
class ActionMovePoints : public ActionVector
{
public:
    ActionMovePoints(EditorPath* path, Editor* editor, int layerId);
    ~ActionMovePoints() override;

    // On the press that starts the drag.
    void Start();
    // On the release, before the action goes to the stack.
    void Finish();

    // All or nothing: when a recorded point is no longer in the path, or the
    // layer is gone, nothing changes.
    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override { return ActionType::ACTION_MOVE_POINTS; }
    int WorksOnLayerWithId() const override { return mLayerId; }

    EditorPath* mpPath;
    Editor* mpEditor;
    int mLayerId;
    std::vector<EditorPoint> mPointsOld;
    std::vector<TDifference> mDifferences;
    std::unique_ptr<StringVec> mpStringsOld;
    std::unique_ptr<StringVec> mpStringsNew;

private:
    void Apply(float sign, StringVec const& strings);
};
