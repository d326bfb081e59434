#include "common/painter/action_manipulate_bounding_box.h"

#include <algorithm>

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/layers/layer_editable.h"

ActionManipulateBoundingBox::ActionManipulateBoundingBox(Editor* editor, Viewport*, LayerEditable* layer, int layerId)
    : ActionVector(ActionType::ACTION_MANIPULATE_BOUNDING_BOX)
    , mpEditor(editor)
    , mpLayer(layer)
    , mpPath(layer ? layer->mpPath : nullptr)
    , mLayerId(layerId)
    , mpStringsOld(std::make_unique<StringVec>())
    , mpStringsNew(std::make_unique<StringVec>())
{
    mOpenForMerging = true;
}

ActionManipulateBoundingBox::~ActionManipulateBoundingBox() = default;

void ActionManipulateBoundingBox::Start(int boxIndex)
{
    mBoxIndex = boxIndex;
    mpBoundingBoxEditor = boxIndex == 0 ? mpLayer->mpPathBoxEditor : mpLayer->mpStringBoxEditor;
    BoundingBoxEditor const& box = *mpBoundingBoxEditor;
    mHandlesOld = box.mPoints;
    mAngleOld = box.mAngle;
    mSignOld = box.mMirror;
    mSurfaceScaleOld = box.mScale;
    mScaleXOld = box.mScaleX;
    mScaleYOld = box.mScaleY;
    if (mBoxIndex == 0)
        mPointsOld = mpLayer->mpPath->points;
    *mpStringsOld = mpLayer->mpPath->first_frame_string;
}

void ActionManipulateBoundingBox::Finish(int)
{
    EditorPath const& path = *mpLayer->mpPath;
    if (mBoxIndex == 0) {
        mPointDifferences.clear();
        std::size_t const n = std::min(mPointsOld.size(), path.points.size());
        for (std::size_t i = 0; i < n; ++i) {
            EditorPoint const& before = mPointsOld[i];
            EditorPoint const& after = path.points[i];
            if (before.x != after.x || before.y != after.y)
                mPointDifferences.push_back({before.x - after.x, before.y - after.y, int(i)});
        }
        std::vector<EditorPoint>().swap(mPointsOld);
    }
    *mpStringsNew = path.first_frame_string;

    BoundingBoxEditor const& box = *mpBoundingBoxEditor;
    mHandleDifferences.clear();
    std::size_t const handles = std::min(mHandlesOld.size(), box.mPoints.size());
    for (std::size_t i = 0; i < handles; ++i) {
        Coord2d<float> const before = mHandlesOld[i];
        Coord2d<float> const after = box.mPoints[i];
        if (before.x != after.x || before.y != after.y)
            mHandleDifferences.push_back({before.x - after.x, before.y - after.y, int(i)});
    }
    std::vector<Coord2d<float>>().swap(mHandlesOld);

    mSurfaceScaleNew = box.mScale;
    mScaleXNew = box.mScaleX;
    mScaleYNew = box.mScaleY;
    mSignFactor = mSignOld * box.mMirror;
    mAngleDifference = mAngleOld - box.mAngle;
}

void ActionManipulateBoundingBox::Apply(bool undo)
{
    if (!mpBoundingBoxEditor)
        return;
    float const sign = undo ? 1.0f : -1.0f;
    EditorPath* const path = mpLayer->mpPath;
    if (mBoxIndex == 0)
        for (TDifference const& d : mPointDifferences)
            path->MovePoint(d.index, {sign * d.x, sign * d.y});
    BoundingBoxEditor& box = *mpBoundingBoxEditor;
    for (TDifference const& d : mHandleDifferences) {
        if (d.index < 0 || d.index >= int(box.mPoints.size()))
            continue;
        Coord2d<float>& handle = box.mPoints[std::size_t(d.index)];
        handle.x += sign * d.x;
        handle.y += sign * d.y;
    }
    box.mScale = undo ? mSurfaceScaleOld : mSurfaceScaleNew;
    box.mScaleX = undo ? mScaleXOld : mScaleXNew;
    box.mScaleY = undo ? mScaleYOld : mScaleYNew;
    box.mMirror *= mSignFactor;
    box.mAngle += sign * mAngleDifference;
    path->SetStrings(undo ? *mpStringsOld : *mpStringsNew);
    path->UpdateCurve();
    // The strings moved with the stroke; the dragged box was put back directly.
    if (mBoxIndex == 0 && mpLayer->mpStringBoxEditor)
        mpLayer->mpStringBoxEditor->UpdateFromObject();
    refresh_vector_stroke(mpEditor, mpPath, mLayerId, mpLayer, false);
}

void ActionManipulateBoundingBox::Undo()
{
    Apply(true);
}

void ActionManipulateBoundingBox::Redo()
{
    Apply(false);
}
