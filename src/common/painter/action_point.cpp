#include "common/painter/action_point.h"

ActionAddPoint::ActionAddPoint(Editor* editor, EditorPath* path, int index, int layerId, EditorPoint const& point)
    : ActionVector(ActionType::ACTION_ADD_POINT)
    , mpEditor(editor)
    , mpPath(path)
    , mLayerId(layerId)
    , mPoint(point)
    , mIndex(index)
{
    mOpenForMerging = true;
}

void ActionAddPoint::Undo()
{
    mpPath->RemovePoint(mIndex);
    refresh_vector_stroke(mpEditor, mpPath, mLayerId, find_editable_layer(mpEditor, mLayerId), true);
}

void ActionAddPoint::Redo()
{
    mpPath->InsertPoint(mIndex, mPoint);
    refresh_vector_stroke(mpEditor, mpPath, mLayerId, find_editable_layer(mpEditor, mLayerId), true);
}

ActionRemovePoint::ActionRemovePoint(Editor* editor, EditorPath* path, int index, int layerId,
                                     EditorPoint const& point)
    : ActionVector(ActionType::ACTION_REMOVE_POINT)
    , mpEditor(editor)
    , mpPath(path)
    , mPoint(point)
    , mIndex(index)
    , mLayerId(layerId)
{
    mOpenForMerging = true;
    int const n = path ? int(path->points.size()) : 0;
    if (n > 1 && index == 0)
        mNeighbourIndex = 1;
    else if (n > 1 && index == n - 1)
        mNeighbourIndex = n - 2;
    if (mNeighbourIndex >= 0)
        mNeighbourIsSnap = path->points[std::size_t(mNeighbourIndex)].is_snap;
}

void ActionRemovePoint::Undo()
{
    mpPath->InsertPoint(mIndex, mPoint);
    mpPath->SetPointIsSnap(mNeighbourIndex, mNeighbourIsSnap);
    refresh_vector_stroke(mpEditor, mpPath, mLayerId, find_editable_layer(mpEditor, mLayerId), true);
}

void ActionRemovePoint::Redo()
{
    mpPath->RemovePoint(mIndex);
    refresh_vector_stroke(mpEditor, mpPath, mLayerId, find_editable_layer(mpEditor, mLayerId), true);
}
