#pragma once

#include <vector>

#include "common/painter/action_vector.h"

// One point's key flag switched; Undo and Redo both flip it. No refresh.
class ActionChangePointType : public ActionVector
{
public:
    ActionChangePointType(EditorPath* path, int index, int layerId);

    void Undo() override { Flip(); }
    void Redo() override { Flip(); }
    void PrintName() const override {}
    int GetType() const override { return ActionType::ACTION_CHANGE_POINT_TYPE; }
    int WorksOnLayerWithId() const override { return mLayerId; }

    EditorPath* mpPath;
    int mIndex;
    int mLayerId;

private:
    void Flip();
};

// Several points made key points, with their flags from before. No refresh.
class ActionGroupChangePointType : public Action
{
public:
    ActionGroupChangePointType(EditorPath* path, std::vector<int> const& indices, std::vector<bool> const& isSnapOld,
                               int layerId);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override { return ActionType::ACTION_GROUP_CHANGE_POINT_TYPE; }
    int WorksOnLayerWithId() const override { return mLayerId; }

    EditorPath* mpPath;
    std::vector<int> mIndices;
    std::vector<bool> mIsSnapOld;
    int mLayerId;
};
