#include "common/painter/editors/bounding_box_editor.h"

#include "animation/plane_geometry.h"
#include "common/core/dpi_manager.h"
#include "common/painter/editors/editor_view_access.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

float bbe_length2(Coord2d<float> a, Coord2d<float> b)
{
    float const dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float bbe_length(Coord2d<float> a, Coord2d<float> b)
{
    return std::sqrt(bbe_length2(a, b));
}

// p turned by angle about c.
Coord2d<float> bbe_turn(Coord2d<float> p, Coord2d<float> c, float angle)
{
    float const s = std::sin(angle), k = std::cos(angle);
    float const x = p.x - c.x, y = p.y - c.y;
    return Coord2d<float>(c.x + x * k - y * s, c.y + x * s + y * k);
}

// A line shorter than this (the handles of a box of zero size) has no
// direction: distances are taken from its first point.
constexpr float kDegenerateLine = 1e-6f;

// The distance of p from the infinite line through a and b.
float bbe_line_distance(Coord2d<float> p, Coord2d<float> a, Coord2d<float> b)
{
    if (!(bbe_length(a, b) > kDegenerateLine))
        return bbe_length(p, a);
    return point_line_distance(a, b, p);
}

bool bbe_inside(std::vector<Coord2d<float>> const& points, Coord2d<float> p)
{
    if (points.size() < 4)
        return false;
    Coord2d<float> const quad[4] = {points[0], points[1], points[3], points[2]};
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        Coord2d<float> const& vi = quad[i];
        Coord2d<float> const& vj = quad[j];
        if ((p.y <= vi.y) != (p.y <= vj.y) && p.x <= vi.x + (p.y - vi.y) * (vj.x - vi.x) / (vj.y - vi.y))
            inside = !inside;
    }
    return inside;
}

} // namespace

Coord2d<float> SnappedBboxEditorPoint::GetValue()
{
    std::vector<Coord2d<float>> const& points = mpEditor->mPoints;
    return mIndex >= 0 && std::size_t(mIndex) < points.size() ? points[std::size_t(mIndex)] : Coord2d<float>(0, 0);
}

void SnappedBboxEditorPoint::SetValue(Coord2d<float> const& value)
{
    std::vector<Coord2d<float>>& points = mpEditor->mPoints;
    if (mIndex >= 0 && std::size_t(mIndex) < points.size())
        points[std::size_t(mIndex)] = value;
}

BboxEditorSnapHandler::BboxEditorSnapHandler(Viewport* viewport, BoundingBoxEditor* editor)
    : SnapHandlerInterface(viewport, 10.0f)
    , mpEditor(editor)
{
}

Coord2d<float> BboxEditorSnapHandler::SnapMoveDelta(Coord2d<float> move)
{
    mMode = 0;
    return SnapDeltaXY(move);
}

Coord2d<float> BboxEditorSnapHandler::SnapMouseX()
{
    mMode = 1;
    return SnapDeltaX(Coord2d<float>(0, 0));
}

Coord2d<float> BboxEditorSnapHandler::SnapMouseY()
{
    mMode = 1;
    return SnapDeltaY(Coord2d<float>(0, 0));
}

void BboxEditorSnapHandler::SnapPivot()
{
    mMode = 2;
    SnapObjectsXY();
}

Coord2d<float> BboxEditorSnapHandler::SnapPivotDelta()
{
    mMode = 2;
    return SnapDeltaXY(Coord2d<float>(0, 0));
}

std::vector<float> BboxEditorSnapHandler::GetLinesX()
{
    return canvas_edge_lines(mpViewport, true);
}

std::vector<float> BboxEditorSnapHandler::GetLinesY()
{
    return canvas_edge_lines(mpViewport, false);
}

SnappedObjects BboxEditorSnapHandler::GetSnappedObjects()
{
    SnappedObjects objects;
    switch (mMode) {
    case 0:
        objects.push_back(std::make_shared<SnappedBboxEditorPoint>(mpEditor, 0));
        objects.push_back(std::make_shared<SnappedBboxEditorPoint>(mpEditor, 3));
        objects.push_back(std::make_shared<SnappedCoord2dF>(std::make_shared<Coord2d<float>>(mpEditor->GetCenter())));
        break;
    case 1:
        objects.push_back(
            std::make_shared<SnappedCoord2dF>(std::make_shared<Coord2d<float>>(mpEditor->MakeMousePoint())));
        break;
    case 2:
        objects.push_back(std::make_shared<SnappedBboxEditorPoint>(mpEditor, 4));
        break;
    default:
        break;
    }
    return objects;
}

BoundingBoxEditor::BoundingBoxEditor(Mouse* mouse, Viewport* viewport)
    : mpMouse(mouse)
    , mpViewport(viewport)
{
}

float BoundingBoxEditor::Zoom() const
{
    return float(read_editor_view(mpViewport).forward.sx);
}

Coord2d<float> BoundingBoxEditor::ToCanvas(Coord2d<float> v) const
{
    AffineTransformMapper const m = read_editor_view(mpViewport).inverse;
    return Coord2d<float>(float(m.m11 * v.x + m.m21 * v.y + m.dx), float(m.m12 * v.x + m.m22 * v.y + m.dy));
}

Coord2d<float> BoundingBoxEditor::MakeMousePoint() const
{
    return ToCanvas(read_editor_pointer(mpMouse).pos);
}

BboxEditorSnapHandler* BoundingBoxEditor::BoxSnapHandler() const
{
    return dynamic_cast<BboxEditorSnapHandler*>(mSnapHandler.get());
}

BoundingBox<float> BoundingBoxEditor::GetObjectBox() const
{
    return mpObject ? mpObject->GetBoundingBox() : BoundingBox<float>();
}

void BoundingBoxEditor::SetBoundingBox(Coord2d<float> min, Coord2d<float> max)
{
    if (min.x > max.x || min.y > max.y) {
        BoundingBox<float> const own = GetObjectBox();
        if (own.IsEmpty()) {
            // Nothing to put a box around: no handles, so Update does nothing.
            mPoints.clear();
            return;
        }
        min = Coord2d<float>(own.x0, own.y0);
        max = Coord2d<float>(own.x1, own.y1);
    }
    float const m = float(DpiManager::GetInstance().GetCurrentDpi()) * mMargin / 72.0f;
    float const x0 = min.x - m, y0 = min.y - m, x1 = max.x + m, y1 = max.y + m;
    float const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    mPoints = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}, {cx, cy}};
    if (!mNoEdgeHandles)
        mPoints.insert(mPoints.end(), {{cx, y0}, {x1, cy}, {cx, y1}, {x0, cy}});
    mPivot = Coord2d<float>(cx, cy);
}

void BoundingBoxEditor::SetRotatedBox(Coord2d<float> centre, float margin)
{
    if (!mpObject)
        return;
    float const a = -mAngle;
    Coord2d<int> const c(int(centre.x), int(centre.y));
    if (margin <= 0.01f) {
        BoundingBox<float> const turned = mpObject->GetBoundingBoxRotated(c, false, a);
        margin = turned.IsEmpty() ? 0.0f
                                  : bbe_length(Coord2d<float>(0, 0), Coord2d<float>((turned.x0 + turned.x1) / 2,
                                                                                     (turned.y0 + turned.y1) / 2));
    }
    BoundingBox<float> const b = mpObject->GetBoundingBoxRotated(c, true, a);
    SetBoundingBox(Coord2d<float>(b.x0 - margin, b.y0 - margin), Coord2d<float>(b.x1 + margin, b.y1 + margin));
    for (Coord2d<float>& p : mPoints) {
        Coord2d<float> const q = bbe_turn(p, Coord2d<float>(0, 0), mAngle);
        p = Coord2d<float>(q.x + centre.x, q.y + centre.y);
    }
    mPivot = centre;
}

void BoundingBoxEditor::UpdateFromObject()
{
    BoundingBox<float> const box = GetObjectBox();
    SetBoundingBox(Coord2d<float>(box.x0, box.y0), Coord2d<float>(box.x1, box.y1));
    if (mPoints.size() > 4)
        SetRotatedBox(mPoints[4], 0);
}

Coord2d<float> BoundingBoxEditor::GetCenter() const
{
    if (mPoints.size() < 4)
        return Coord2d<float>(0, 0);
    float x0 = mPoints[0].x, x1 = x0, y0 = mPoints[0].y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, mPoints[i].x);
        x1 = std::max(x1, mPoints[i].x);
        y0 = std::min(y0, mPoints[i].y);
        y1 = std::max(y1, mPoints[i].y);
    }
    return Coord2d<float>((x0 + x1) / 2, (y0 + y1) / 2);
}

bool BoundingBoxEditor::ContainsPoint(Coord2d<float> p) const
{
    return bbe_inside(mPoints, p);
}

void BoundingBoxEditor::MoveBy(Coord2d<float> delta)
{
    for (std::size_t i = 0; i < mPoints.size(); ++i) {
        if (i == 4 && !mPivotAtCentre)
            continue;
        mPoints[i].x += delta.x;
        mPoints[i].y += delta.y;
    }
    if (mpObject)
        mpObject->MoveBy(delta);
}

int BoundingBoxEditor::HitTest(int radius) const
{
    if (mPoints.size() < 5)
        return -1;
    float const zoom = Zoom();
    float const r = float(DpiManager::GetInstance().GetScaledPixels(radius)) / zoom;
    Coord2d<float> const p = MakeMousePoint();
    float const toPivot = bbe_length2(p, mPoints[4]);
    bool const near = mPivotEditable && (2 * r) * (2 * r) > toPivot;

    int nearest = -1;
    float d2 = 0;
    for (std::size_t i = 0; i < mPoints.size(); ++i) {
        float const d = bbe_length2(p, mPoints[i]);
        if (nearest < 0 || d < d2) {
            nearest = int(i);
            d2 = d;
        }
    }

    float const t = float(int(5 * r));
    float const R = float(int(50 / zoom));
    int const ring = (R * R - t * t <= toPivot && toPivot <= R * R + t * t) ? 9 : -1;

    if (mShiftMode) {
        if (r * r > bbe_length2(p, mPivot))
            return 10;
        if (d2 < r * r)
            return nearest;
        return mNoRotation ? -1 : ring;
    }
    if (d2 < r * r)
        return nearest;
    if (near)
        return 4;
    if (!mNoRotation && ring == 9)
        return 9;
    return bbe_inside(mPoints, p) ? 10 : -1;
}

int BoundingBoxEditor::Update(int radius)
{
    if (mPoints.size() < 5)
        return -1;
    bool const wasHeld = mButtonHeld;
    mButtonHeld = read_editor_pointer(mpMouse).leftButton;
    if (!mButtonHeld) {
        mActiveHandle = HitTest(radius);
        mChanging = false;
        Coord2d<float> const p = MakeMousePoint();
        mGrabOffset = Coord2d<float>(mPoints[0].x - p.x, mPoints[0].y - p.y);
        if (mSnapHandler)
            mSnapHandler->ClearGuides();
        return mActiveHandle;
    }

    mDragContinues = wasHeld;
    if (mActiveHandle < 0)
        return mActiveHandle;
    mChanging = true;
    mPivot = mPoints[4];
    int const h = mActiveHandle;
    if (!mScaleAboutPivot) {
        static int const opposite[9] = {3, 2, 1, 0, 4, 7, 8, 5, 6};
        if (h >= 0 && h <= 8 && h != 4 && std::size_t(opposite[h]) < mPoints.size())
            mPivot = mPoints[std::size_t(opposite[h])];
    }
    if (h >= 0 && h <= 3) {
        switch (mKeyModifier) {
        case 0:
            RotateScale(true, true, true);
            break;
        case 1:
            RotateScale(true, true, false);
            break;
        case 2:
            RotateScale(true, false, true);
            break;
        default:
            break;
        }
    } else if (h == 10 || (h == 4 && !mPivotEditable)) {
        DragMove();
    } else if (h >= 5 && h <= 8) {
        DragEdge(h);
    } else if (h == 4) {
        DragPivot();
    } else if (h == 9) {
        RotateScale(false, true, false);
        mChanging = false;
    }
    return mActiveHandle;
}

void BoundingBoxEditor::DragMove()
{
    Coord2d<float> const p = MakeMousePoint();
    Coord2d<float> delta(p.x + mGrabOffset.x - mPoints[0].x, p.y + mGrabOffset.y - mPoints[0].y);
    if (BboxEditorSnapHandler* const snap = BoxSnapHandler())
        delta = snap->SnapMoveDelta(delta);
    if (mDragContinues)
        MoveBy(delta);
}

void BoundingBoxEditor::DragEdge(int handle)
{
    if (std::size_t(handle) >= mPoints.size())
        return;
    Coord2d<float> p = MakeMousePoint();
    bool const vertical = handle == 5 || handle == 7;
    if (BboxEditorSnapHandler* const snap = BoxSnapHandler()) {
        if (vertical)
            p.y += snap->SnapMouseY().y;
        else
            p.x += snap->SnapMouseX().x;
    }
    if (!mDragContinues)
        return;

    int a, b;
    if (mScaleAboutPivot) {
        a = vertical ? 6 : 5;
        b = vertical ? 8 : 7;
    } else {
        switch (handle) {
        case 5: a = 2; b = 3; break;
        case 7: a = 0; b = 1; break;
        case 6: a = 2; b = 0; break;
        default: a = 3; b = 1; break;
        }
    }
    Coord2d<float> const held = mPoints[std::size_t(handle)];
    float const m = bbe_line_distance(p, mPoints[a], mPoints[b]);
    float const k = bbe_line_distance(held, mPoints[a], mPoints[b]);
    // A line of no length has no sides.
    bool const same = !(bbe_length(mPoints[a], mPoints[b]) > kDegenerateLine)
        || same_side_of_line(p, held, mPoints[a], mPoints[b]);
    if (!same)
        mMirror = -mMirror;
    float s = std::max(k, 0.01f) / std::max(m, 0.01f);
    if (!same)
        s = -s;

    int const axis = vertical ? 1 : 0;
    std::vector<Coord2d<float>> const before = mPoints;
    for (Coord2d<float>& q : mPoints) {
        Coord2d<float> u = bbe_turn(q, mPivot, -mAngle);
        if (axis == 0)
            u.x = mPivot.x + (u.x - mPivot.x) / s;
        else
            u.y = mPivot.y + (u.y - mPivot.y) / s;
        q = bbe_turn(u, mPivot, mAngle);
    }
    UpdateScales(before);
    if (mpObject)
        mpObject->ScaleAxis(axis, s, mAngle, mPivot);
}

void BoundingBoxEditor::DragPivot()
{
    Coord2d<float> const p = MakeMousePoint();
    float const dpi = float(DpiManager::GetInstance().GetCurrentDpi());
    float const g = std::max(1.0f, std::round(dpi / 3.0f)) / Zoom();
    Coord2d<float> const centre = GetCenter();
    BboxEditorSnapHandler* const snap = BoxSnapHandler();
    if (g * g > bbe_length2(p, centre)) {
        mPivotAtCentre = true;
        mPoints[4] = centre;
        if (mSnapHandler)
            mSnapHandler->ClearGuides();
    } else if (mDragContinues) {
        mPivotAtCentre = false;
        mPoints[4] = p;
        if (snap)
            snap->SnapPivot();
    } else if (snap) {
        snap->SnapPivotDelta();
    }
}

void BoundingBoxEditor::RotateScale(bool applyToObject, bool rotate, bool scale)
{
    EditorPointerState const pointer = read_editor_pointer(mpMouse);
    Coord2d<float> const q = ToCanvas(pointer.previous);
    Coord2d<float> const p = ToCanvas(pointer.pos);
    Coord2d<float> const P = mPivot;

    float da = 0;
    if (rotate) {
        da = std::atan2(P.y - p.y, P.x - p.x) - std::atan2(P.y - q.y, P.x - q.x);
        mAngle += da;
    }
    float D = 1;
    if (scale) {
        D = std::max(bbe_length(P, q), 0.1f) / std::max(bbe_length(P, p), 0.1f);
        if (!rotate && ((q.x - P.x >= 0) != (p.x - P.x >= 0)))
            D = -D;
    }
    std::vector<Coord2d<float>> const before = mPoints;
    for (Coord2d<float>& h : mPoints) {
        Coord2d<float> const scaled(P.x + (h.x - P.x) / D, P.y + (h.y - P.y) / D);
        h = bbe_turn(scaled, P, da);
    }
    UpdateScales(before);
    if (applyToObject) {
        if (mpObject)
            mpObject->RotateScale(D, da, P);
    } else {
        SetRotatedBox(P, 0);
    }
}

void BoundingBoxEditor::UpdateScales(std::vector<Coord2d<float>> const& before)
{
    if (before.size() < 4 || mPoints.size() < 4)
        return;
    // A side of zero length has no ratio; its scale stays.
    float const x0 = bbe_length(before[0], before[1]);
    float const y0 = bbe_length(before[1], before[3]);
    if (x0 > 0)
        mScaleX *= bbe_length(mPoints[0], mPoints[1]) / x0;
    if (y0 > 0)
        mScaleY *= bbe_length(mPoints[1], mPoints[3]) / y0;
    mScale = mScaleX * mScaleY;
}

int BoundingBoxEditor::GetCursorType()
{
    if (mButtonHeld && !mCursorDirty)
        return mCursorType;
    int const h = mActiveHandle;
    int cursor = mCursorType;
    if (h < 0) {
        cursor = 3;
    } else if (h <= 3) {
        switch (mKeyModifier) {
        case 0: cursor = 13; break;
        case 1: cursor = 18; break;
        case 2: cursor = (h == 0 || h == 3) ? 16 : 17; break;
        default: break;
        }
    } else if (h == 9) {
        cursor = 13;
    } else if (h == 10) {
        cursor = 12;
    } else if (h >= 5 && h <= 8 && mPoints.size() > 8) {
        float lo = mPoints[5].y, hi = lo;
        for (int i = 6; i <= 8; ++i) {
            lo = std::min(lo, mPoints[i].y);
            hi = std::max(hi, mPoints[i].y);
        }
        float const y = mPoints[std::size_t(h)].y;
        cursor = (y == lo || y == hi) ? 14 : 15;
    } else if (h == 4 && mPivotEditable) {
        cursor = 19;
    }
    mCursorType = cursor;
    mCursorDirty = false;
    return cursor;
}

void BoundingBoxEditor::Draw(QPainter& painter)
{
    if (mSnapHandler)
        mSnapHandler->DrawGuides(painter);
    if (mPoints.size() < 5)
        return;
    AffineTransformMapper const m = read_editor_view(mpViewport).forward;
    auto toView = [&m](Coord2d<float> c) {
        return QPointF(m.m11 * c.x + m.m21 * c.y + m.dx, m.m12 * c.x + m.m22 * c.y + m.dy);
    };
    DpiManager& dpi = DpiManager::GetInstance();
    int const line = std::max(1, dpi.GetScaledPixels(1));
    int const half = std::max(2, dpi.GetScaledPixels(4));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QBrush(mFrameColor), line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    QPointF const frame[4] = {toView(mPoints[0]), toView(mPoints[1]), toView(mPoints[3]), toView(mPoints[2])};
    painter.drawPolygon(frame, 4);

    QPointF const pivot = toView(mPoints[4]);
    if (!mNoRotation) {
        // Where the ring is grabbed: 50 view pixels about the pivot.
        painter.drawEllipse(pivot, 50.0, 50.0);
    }
    // The handles: white squares framed, the pivot a ring of its own.
    painter.setBrush(QBrush(Qt::white));
    for (std::size_t i = 0; i < mPoints.size(); ++i) {
        QPointF const c = toView(mPoints[i]);
        if (i == 4)
            painter.drawEllipse(c, double(half), double(half));
        else
            painter.drawRect(QRectF(c.x() - half, c.y() - half, 2.0 * half, 2.0 * half));
    }
    painter.restore();
}
