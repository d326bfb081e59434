#include "common/painter/action_change_point_type.h"

#include "common/painter/editors/editor_path.h"

ActionChangePointType::ActionChangePointType(EditorPath* path, int index, int layerId)
    : ActionVector(ActionType::ACTION_CHANGE_POINT_TYPE)
    , mpPath(path)
    , mIndex(index)
    , mLayerId(layerId)
{
    mOpenForMerging = true;
}

void ActionChangePointType::Flip()
{
    if (mIndex < 0 || mIndex >= int(mpPath->points.size()))
        return;
    mpPath->SetPointIsSnap(mIndex, mpPath->points[std::size_t(mIndex)].is_snap ? 0 : 1);
}

ActionGroupChangePointType::ActionGroupChangePointType(EditorPath* path, std::vector<int> const& indices,
                                                       std::vector<bool> const& isSnapOld, int layerId)
    : Action(ActionType::ACTION_GROUP_CHANGE_POINT_TYPE)
    , mpPath(path)
    , mIndices(indices)
    , mIsSnapOld(isSnapOld)
    , mLayerId(layerId)
{
    mOpenForMerging = true;
}

void ActionGroupChangePointType::Undo()
{
    for (std::size_t i = 0; i < mIndices.size() && i < mIsSnapOld.size(); ++i)
        mpPath->SetPointIsSnap(mIndices[i], mIsSnapOld[i] ? 1 : 0);
}

void ActionGroupChangePointType::Redo()
{
    for (int const index : mIndices)
        mpPath->SetPointIsSnap(index, 1);
}
