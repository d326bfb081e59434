#pragma once

#include <cstdint>

#include "common/painter/editors/editor_path.h"
#include "common/painter/action_vector.h"

// One point inserted into the path of an editable layer.
class ActionAddPoint : public ActionVector
{
public:
    ActionAddPoint(Editor* editor, EditorPath* path, int index, int layerId, EditorPoint const& point);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override { return ActionType::ACTION_ADD_POINT; }
    int WorksOnLayerWithId() const override { return mLayerId; }

    Editor* mpEditor;
    EditorPath* mpPath;
    int mLayerId;
    EditorPoint mPoint;
    int mIndex;
};

// One point deleted from the path. Deleting an end point makes its
// neighbour the new end and a key point; the neighbour's flag from before
// is kept and given back by Undo.
class ActionRemovePoint : public ActionVector
{
public:
    // Built before the point is deleted.
    ActionRemovePoint(Editor* editor, EditorPath* path, int index, int layerId, EditorPoint const& point);

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override { return ActionType::ACTION_REMOVE_POINT; }
    int WorksOnLayerWithId() const override { return mLayerId; }

    Editor* mpEditor;
    EditorPath* mpPath;
    EditorPoint mPoint;
    int mIndex;
    int mLayerId;
    // The neighbour that becomes an end point (its index with the deleted
    // point present), or -1 for an inner point; and its flag before.
    int mNeighbourIndex = -1;
    std::uint8_t mNeighbourIsSnap = 0;
};
