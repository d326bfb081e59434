#include "common/painter/action_move_points.h"

#include <algorithm>

#include "common/painter/layers/layer_editable.h"

ActionMovePoints::ActionMovePoints(EditorPath* path, Editor* editor, int layerId)
    : ActionVector(ActionType::ACTION_MOVE_POINTS)
    , mpPath(path)
    , mpEditor(editor)
    , mLayerId(layerId)
    , mpStringsOld(std::make_unique<StringVec>())
    , mpStringsNew(std::make_unique<StringVec>())
{
    mOpenForMerging = true;
}

ActionMovePoints::~ActionMovePoints() = default;

void ActionMovePoints::Start()
{
    mDifferences.clear();
    mPointsOld = mpPath->points;
    *mpStringsOld = mpPath->first_frame_string;
}

void ActionMovePoints::Finish()
{
    mDifferences.clear();
    std::vector<EditorPoint> const current = mpPath->points;
    std::size_t const n = std::min(mPointsOld.size(), current.size());
    for (std::size_t i = 0; i < n; ++i) {
        EditorPoint const& before = mPointsOld[i];
        EditorPoint const& after = current[i];
        if (before.x != after.x || before.y != after.y)
            mDifferences.push_back({before.x - after.x, before.y - after.y, int(i)});
    }
    *mpStringsNew = mpPath->first_frame_string;
    std::vector<EditorPoint>().swap(mPointsOld);
}

void ActionMovePoints::Apply(float sign, StringVec const& strings)
{
    LayerEditable* const layer = find_editable_layer(mpEditor, mLayerId);
    if (!layer)
        return;
    // Checked before anything moves, so that a record without its point
    // leaves the whole path as it is instead of half of it.
    int const count = int(mpPath->points.size());
    for (TDifference const& d : mDifferences)
        if (d.index < 0 || d.index >= count)
            return;
    for (TDifference const& d : mDifferences)
        mpPath->MovePoint(d.index, {sign * d.x, sign * d.y});
    mpPath->SetStrings(strings);
    refresh_vector_stroke(mpEditor, mpPath, mLayerId, layer, true);
}

void ActionMovePoints::Undo()
{
    Apply(1.0f, *mpStringsOld);
}

void ActionMovePoints::Redo()
{
    Apply(-1.0f, *mpStringsNew);
}
