#include "common/painter/editor.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_view_access.h"
#include "common/painter/editors/mouse.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter.h"
#include "common/painter/action_change_point_type.h"
#include "common/painter/action_manipulate_bounding_box.h"
#include "common/painter/action_move_points.h"
#include "common/painter/action_point.h"
#include "undo/actions.h"

namespace {

constexpr int POINT_RADIUS = 12;
constexpr int SAMPLE_RADIUS = 100;
constexpr int CURVE_RADIUS = 10;
constexpr int SELECTION_RADIUS = 25;
constexpr int BOX_RADIUS = 12;
// The curve holds this many samples per segment.
constexpr int SAMPLES_PER_SEGMENT = 10;

float distance(Coord2d<float> a, Coord2d<float> b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

Coord2d<float> map(AffineTransformMapper const& m, Coord2d<float> p)
{
    return Coord2d<float>(float(m.m11 * p.x + m.m21 * p.y + m.dx), float(m.m12 * p.x + m.m22 * p.y + m.dy));
}

template<typename T>
Coord2d<float> position_of(T const& p)
{
    return Coord2d<float>(p.x, p.y);
}

template<typename T>
int nearest(std::vector<T> const& items, Coord2d<float> m, int radius, int minimumSnap)
{
    int best = -1;
    float best2 = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if constexpr (std::is_same<T, EditorPoint>::value)
            if (int(items[i].is_snap) < minimumSnap)
                continue;
        Coord2d<float> const p = position_of(items[i]);
        float const d2 = (p.x - m.x) * (p.x - m.x) + (p.y - m.y) * (p.y - m.y);
        // Strictly nearer: a tie keeps the lower index.
        if (best < 0 || d2 < best2) {
            best = int(i);
            best2 = d2;
        }
    }
    return best >= 0 && best2 < float(radius) * float(radius) ? best : -1;
}

} // namespace

int Editor::sPointModeHovered = -1;
int Editor::sSelectionModeHovered = -1;

Editor::Editor(Painter* painter, Mouse* mouse, LayerManager* layers, Viewport* viewport)
    : mpPainter(painter)
    , mpMouse(mouse)
    , mpLayerManager(layers)
    , mpViewport(viewport)
{
}

Editor::~Editor()
{
    mAlive.Release();
}

// Each call ends with the cursor published for the canvas; the point under
// the pointer is marked as the pointer moves with no button held (a drag
// keeps the mark of its start).
void Editor::OnPainterThread(void (Editor::*body)(), char const* label)
{
    bool const moved = body == &Editor::MouseMoveNow;
    if (!mpPainter) {
        (this->*body)();
        PublishCursor(moved);
        return;
    }
    OwnerAlive<Editor>::Handle const alive = mAlive.GetHandle();
    mpPainter->Exec(
        [alive, body, moved] {
            if (Editor* const editor = alive.Get()) {
                (editor->*body)();
                editor->PublishCursor(moved);
            }
        },
        label);
}

void Editor::PublishCursor(bool pointerMoved)
{
    bool const hovering = pointerMoved && (!mpMouse || mpMouse->mButtons == Mouse::NO_BUTTON);
    mPublishedCursor.store(CursorType(hovering), std::memory_order_release);
}

void Editor::PublishCursorUnmarked()
{
    PublishCursor(false);
}

void Editor::SetMode(int mode)
{
    mMode = mode;
    if (!mpPainter || QThread::currentThread() == mpPainter->thread())
        PublishCursor(false);
    else
        OnPainterThread(&Editor::PublishCursorUnmarked, "Editor::SetMode");
}

void Editor::MousePress()
{
    OnPainterThread(&Editor::MousePressNow, "Editor::MousePress");
}

void Editor::MouseMove()
{
    OnPainterThread(&Editor::MouseMoveNow, "Editor::MouseMove");
}

void Editor::MouseRelease()
{
    OnPainterThread(&Editor::MouseReleaseNow, "Editor::MouseRelease");
}

void Editor::SetPath(EditorPath* path, BoundingBoxEditor* pathBox, BoundingBoxEditor* stringsBox)
{
    TakePath(path, pathBox, stringsBox);
    PublishCursor(false);
}

void Editor::TakePath(EditorPath* path, BoundingBoxEditor* pathBox, BoundingBoxEditor* stringsBox)
{
    mpPath = path;
    mPublishedPath.store(path, std::memory_order_release);
    mpPathBox = pathBox;
    mpStringsBox = stringsBox;
    if (pathBox)
        pathBox->mpObject = path;
    if (stringsBox && path)
        stringsBox->mpObject = &path->first_frame_string;
    if (!path || path->points.empty())
        return;
    Coord2d<float> const inverted(1, 1), none(-1, -1);
    for (BoundingBoxEditor* const box : {pathBox, stringsBox})
        if (box && box->mPoints.empty())
            box->SetBoundingBox(inverted, none);
}

Coord2d<float> Editor::MouseCanvas() const
{
    return map(read_editor_view(mpViewport).inverse, mpMouse ? mpMouse->mPos : Coord2d<float>(0, 0));
}

float Editor::Zoom() const
{
    float const zoom = float(read_editor_view(mpViewport).forward.sx);
    return zoom != 0.0f ? zoom : 1.0f;
}

int Editor::CurrentLayerId() const
{
    return mpLayerManager ? mpLayerManager->GetCurrentLayerId() : -1;
}

bool Editor::CurrentLayerIsEditable() const
{
    return mpLayerManager && dynamic_cast<LayerEditable*>(mpLayerManager->GetCurrentLayer());
}

void Editor::AddAction(std::unique_ptr<Action> action)
{
    Actions* const actions = mpPainter ? mpPainter->GetActions() : nullptr;
    if (actions)
        actions->Add(std::move(action));
}

int Editor::PointSnap(int radius, bool keysOnly, std::vector<EditorPoint> const& points) const
{
    return nearest(points, MouseCanvas(), radius, keysOnly ? 1 : 0);
}

int Editor::PointSnap(int radius, bool off, std::vector<Coord2d<float>> const& samples) const
{
    if (off)
        return -1;
    return nearest(samples, MouseCanvas(), radius, 0);
}

bool Editor::IsOverEditable() const
{
    if (!mpPath)
        return false;
    return PointSnap(CURVE_RADIUS, false, mpPath->curve) >= 0 || mHoveredPoint >= 0
           || (mpPathBox && mpPathBox->mActiveHandle >= 0) || (mpStringsBox && mpStringsBox->mActiveHandle >= 0)
           || !mSelection.empty();
}

bool Editor::IsOnPolyline(int c) const
{
    std::vector<Coord2d<float>> const& s = mpPath->curve;
    if (c < 1 || c + 1 >= int(s.size()))
        return false;
    AffineTransformMapper const forward = read_editor_view(mpViewport).forward;
    Coord2d<float> const m = mpMouse ? mpMouse->mPos : Coord2d<float>(0, 0);
    Coord2d<float> const a = map(forward, s[std::size_t(c - 1)]);
    Coord2d<float> const b = map(forward, s[std::size_t(c + 1)]);
    return distance(m, a) + distance(m, b) - distance(a, b) < 0.4f;
}

void Editor::MousePressNow()
{
    if (!mpPath || !CurrentLayerIsEditable())
        return;
    int const layerId = CurrentLayerId();
    auto startMove = [&] {
        if (!IsOverEditable())
            return;
        mpMoveAction = std::make_unique<ActionMovePoints>(mpPath, this, layerId);
        mpMoveAction->Start();
    };
    int const mode = mMode;
    switch (mode) {
    case EditorMode::SELECTION:
        StartPointSelection();
        startMove();
        break;
    case EditorMode::POINT:
        startMove();
        break;
    case EditorMode::PATH_BOX:
    case EditorMode::STRINGS_BOX: {
        BoundingBoxEditor* const box = mode == EditorMode::PATH_BOX ? mpPathBox : mpStringsBox;
        if (!box)
            break;
        if (box->mActiveHandle >= 0) {
            auto* const layer = dynamic_cast<LayerEditable*>(mpLayerManager->GetCurrentLayer());
            mpBoxAction = std::make_unique<ActionManipulateBoundingBox>(this, mpViewport, layer, layerId);
            mpBoxAction->Start(mode == EditorMode::PATH_BOX ? 0 : 1);
        }
        box->Update(BOX_RADIUS);
        break;
    }
    case EditorMode::ADD_REMOVE:
        AddOrRemovePoint();
        break;
    default:
        break;
    }
}

void Editor::MouseMoveNow()
{
    if (!mpPath)
        return;
    int const mode = mMode;
    switch (mode) {
    case EditorMode::POINT:
        DragPoint();
        break;
    case EditorMode::SELECTION:
        DragSelection();
        break;
    case EditorMode::PATH_BOX:
        if (mpPathBox)
            mpPathBox->Update(BOX_RADIUS);
        break;
    case EditorMode::STRINGS_BOX:
        if (mpStringsBox)
            mpStringsBox->Update(BOX_RADIUS);
        break;
    default:
        break;
    }
}

void Editor::MouseReleaseNow()
{
    if (!mpPath || !mpMouse)
        return;
    bool const click = mpMouse->mPosPress.x == mpMouse->mPosRelease.x && mpMouse->mPosPress.y == mpMouse->mPosRelease.y;
    int const mode = mMode;
    switch (mode) {
    case EditorMode::POINT:
        if (click) {
            ToggleSnapAtMouse();
            mpMoveAction.reset();
        } else if (mpMoveAction) {
            mpMoveAction->Finish();
            AddAction(std::move(mpMoveAction));
        }
        break;
    case EditorMode::SELECTION:
        ResetPointSelection();
        if (mpMoveAction && !click) {
            mpMoveAction->Finish();
            AddAction(std::move(mpMoveAction));
        }
        mpMoveAction.reset();
        break;
    case EditorMode::PATH_BOX:
    case EditorMode::STRINGS_BOX: {
        BoundingBoxEditor* const box = mode == EditorMode::PATH_BOX ? mpPathBox : mpStringsBox;
        if (box && box->mActiveHandle >= 0 && mpBoxAction) {
            box->Update(BOX_RADIUS);
            mpBoxAction->Finish(mode == EditorMode::PATH_BOX ? 0 : 1);
            AddAction(std::move(mpBoxAction));
        }
        mpBoxAction.reset();
        break;
    }
    default:
        break;
    }
}

void Editor::StartPointSelection()
{
    EditorPath::GetPointsNear(SELECTION_RADIUS, 0, mpPath->points, mCandidates, MouseCanvas());
    mSavedIsSnap.clear();
    for (int const i : mCandidates) {
        mSavedIsSnap.push_back(mpPath->points[std::size_t(i)].is_snap != 0);
        mpPath->SetPointIsSnap(i, 1);
    }
    mSelection = mCandidates;
    if (!mSelection.empty())
        mChanged = true;
}

void Editor::DragPoint()
{
    mButtonHeld = mpMouse && mpMouse->mButtons == Mouse::LEFT_BUTTON;
    if (!mButtonHeld) {
        sPointModeHovered = PointSnap(POINT_RADIUS, false, mpPath->points);
        mpPath->ComputeDistPoints(sPointModeHovered, mHoverDistTable, Zoom());
        mChanged = false;
        return;
    }
    int const index = sPointModeHovered;
    if (index < 0 || index >= int(mpPath->points.size()))
        return;
    if (mpMouse->mPos.x == mpMouse->mPosPrev.x && mpMouse->mPos.y == mpMouse->mPosPrev.y)
        return;
    if (!mpPath->points[std::size_t(index)].is_snap)
        TogglePointType(index);
    mChanged = true;
    float const zoom = Zoom();
    Coord2d<float> const delta((mpMouse->mPos.x - mpMouse->mPosPrev.x) / zoom,
                               (mpMouse->mPos.y - mpMouse->mPosPrev.y) / zoom);
    mpPath->MovePointSmooth(mHoverDistTable, index, delta);
    for (EditorPathDistPoint const& entry : mHoverDistTable) {
        if (entry.index != 0)
            continue;
        Coord2d<float> const moved = EditorPath::CosineFalloff(delta, entry.distance);
        mpPath->first_frame_string.MoveBy(moved);
        mpPath->TranslateMouse(moved);
    }
    mpPath->UpdateCurve();
    mpPath->NotifyChanged();
}

void Editor::DragSelection()
{
    mButtonHeld = mpMouse && mpMouse->mButtons == Mouse::LEFT_BUTTON;
    if (!mSelectionActive) {
        if (!mButtonHeld) {
            sSelectionModeHovered = PointSnap(POINT_RADIUS, false, mpPath->points);
            mChanged = false;
        } else if (sSelectionModeHovered >= 0 && sSelectionModeHovered < int(mpPath->points.size())
                   && (mpMouse->mPos.x != mpMouse->mPosPrev.x || mpMouse->mPos.y != mpMouse->mPosPrev.y)) {
            mChanged = true;
            if (std::find(mSelection.begin(), mSelection.end(), sSelectionModeHovered) == mSelection.end())
                mSelection.push_back(sSelectionModeHovered);
        }
        if (!mSelection.empty()) {
            mSelectionDistTables.assign(mSelection.size(), {});
            for (std::size_t k = 0; k < mSelection.size(); ++k)
                mpPath->ComputeDistPoints(mSelection[k], mSelectionDistTables[k], Zoom());
            mSelectionActive = true;
        }
    }
    if (mSelection.empty() || !mpMouse)
        return;
    float const zoom = Zoom();
    Coord2d<float> const delta((mpMouse->mPos.x - mpMouse->mPosPrev.x) / zoom,
                               (mpMouse->mPos.y - mpMouse->mPosPrev.y) / zoom);
    for (std::size_t k = 0; k < mSelection.size() && k < mSelectionDistTables.size(); ++k)
        mpPath->MovePointSmooth(mSelectionDistTables[k], mSelection[k], delta);
    if (std::find(mSelection.begin(), mSelection.end(), 0) != mSelection.end())
        mpPath->TranslateStringsAndMouse(delta);
    mChanged = true;
    mpPath->UpdateCurve();
    mpPath->NotifyChanged();
}

void Editor::ResetPointSelection()
{
    if (mpPath) {
        for (std::size_t k = 0; k < mCandidates.size() && k < mSavedIsSnap.size(); ++k)
            mpPath->SetPointIsSnap(mCandidates[k], mSavedIsSnap[k] ? 1 : 0);
        if (std::find(mSelection.begin(), mSelection.end(), mHoveredPoint) != mSelection.end())
            ToggleSnapAtMouse();
    }
    mSelection.clear();
    mCandidates.clear();
    mSavedIsSnap.clear();
    mSelectionDistTables.clear();
    mSelectionActive = false;
}

void Editor::AddOrRemovePoint()
{
    std::vector<EditorPoint>& points = mpPath->points;
    int const p = PointSnap(POINT_RADIUS, false, points);
    mHoveredPoint = p;
    int const layerId = CurrentLayerId();
    if (p >= 0 && points.size() >= 3) {
        std::size_t const before = points.size();
        AddAction(std::make_unique<ActionRemovePoint>(this, mpPath, p, layerId, points[std::size_t(p)]));
        mpPath->RemovePoint(p);
        if (points.size() < before)
            mChanged = true;
        return;
    }
    int const c = PointSnap(SAMPLE_RADIUS, false, mpPath->curve);
    if (!IsOnPolyline(c))
        return;
    int const index = c / SAMPLES_PER_SEGMENT + 1;
    if (index > int(points.size()))
        return;
    EditorPoint point;
    Coord2d<float> const m = MouseCanvas();
    point.x = m.x;
    point.y = m.y;
    point.is_snap = 1;
    point.is_helper = 0;
    point.mbut = 1;
    point.type = 1;
    // The mean of the points the new one comes between.
    float sum = 0;
    int count = 0;
    for (int const j : {index - 1, index})
        if (j >= 0 && j < int(points.size())) {
            sum += points[std::size_t(j)].pressure;
            ++count;
        }
    point.pressure = count ? sum / float(count) : 0.0f;
    AddAction(std::make_unique<ActionAddPoint>(this, mpPath, index, layerId, point));
    mpPath->InsertPoint(index, point);
    mHoveredPoint = 999;
    mChanged = true;
}

void Editor::TogglePointType(int index)
{
    int const n = int(mpPath->points.size());
    if (index < 1 || index >= n - 1)
        return;
    mpPath->SetPointIsSnap(index, mpPath->points[std::size_t(index)].is_snap ? 0 : 1);
    AddAction(std::make_unique<ActionChangePointType>(mpPath, index, CurrentLayerId()));
}

void Editor::ToggleSnapAtMouse()
{
    TogglePointType(PointSnap(POINT_RADIUS, false, mpPath->points));
}

int Editor::GetCursorType()
{
    return CursorType(true);
}

int Editor::CursorType(bool markHovered)
{
    if (!mpPath)
        return 0;
    int const mode = mMode;
    switch (mode) {
    case EditorMode::POINT:
    case EditorMode::SELECTION: {
        int const hovered = PointSnap(POINT_RADIUS, false, mpPath->points);
        if (markHovered)
            mHoveredPoint = hovered;
        if (hovered >= 0)
            return mpPath->points[std::size_t(hovered)].is_snap ? 11 : 10;
        return mode == EditorMode::POINT ? 5 : 6;
    }
    case EditorMode::ADD_REMOVE:
        if (PointSnap(POINT_RADIUS, false, mpPath->points) >= 0)
            return 20;
        return IsOnPolyline(PointSnap(SAMPLE_RADIUS, false, mpPath->curve)) ? 19 : 7;
    case EditorMode::PATH_BOX:
        return mpPathBox ? mpPathBox->GetCursorType() : 0;
    case EditorMode::STRINGS_BOX:
        return mpStringsBox ? mpStringsBox->GetCursorType() : 0;
    default:
        return 0;
    }
}
