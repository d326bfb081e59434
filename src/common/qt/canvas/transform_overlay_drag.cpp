#include "common/qt/canvas/transform_overlay.h"

#include "common/painter/editors/editor_view_access.h"
#include "common/painter/layers/transform_behaviour.h"
#include "common/qt/canvas/touch_gestures.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577791868205;
// The single-precision value of 0.00001: no scale factor is ever 0.
constexpr double kMinFactor = 9.999999747378752e-06;
constexpr double kMaxFactor = 100000;

double drag_factor(double d, double size)
{
    double const f = std::abs(d / size);
    if (std::isnan(f))
        return kMaxFactor;
    return std::min(std::max(f, kMinFactor), kMaxFactor);
}

QPointF drag_map(AffineTransformMapper const& m, QPointF p)
{
    return QPointF(m.m11 * p.x() + m.m21 * p.y() + m.dx, m.m12 * p.x() + m.m22 * p.y() + m.dy);
}

} // namespace

void TransformOverlay::OnPointerPress(QMouseEvent* mouse, QTouchEvent* touch)
{
    if (mouse) {
        mPointerPos = QPointF(qRound(mouse->localPos().x()), qRound(mouse->localPos().y()));
        if (mouse->button() != Qt::LeftButton)
            return;
    } else if (touch) {
        if (!touch->touchPoints().isEmpty())
            mPointerPos = touch->touchPoints().first().pos();
    } else {
        return;
    }
    if (!mViewportMoving) {
        QPointF const canvas = ToCanvas(mPointerPos);
        StartDrag(mPointerPos.x(), mPointerPos.y(), canvas.x(), canvas.y());
    }
}

void TransformOverlay::OnPointerMove(QMouseEvent* mouse, QTouchEvent* touch)
{
    Qt::KeyboardModifiers modifiers;
    if (mouse) {
        mPointerPos = QPointF(qRound(mouse->localPos().x()), qRound(mouse->localPos().y()));
        if (!(mouse->buttons() & Qt::LeftButton))
            return;
        modifiers = mouse->modifiers();
    } else if (touch) {
        if (touch->touchPoints().isEmpty())
            return;
        mPointerPos = touch->touchPoints().first().pos();
        modifiers = touch->modifiers();
    } else {
        return;
    }
    if (mViewportMoving)
        return;
    QPointF const canvas = ToCanvas(mPointerPos);
    Drag(mPointerPos.x(), mPointerPos.y(), canvas.x(), canvas.y(), modifiers & Qt::ShiftModifier,
         modifiers & Qt::AltModifier);
    update();
}

void TransformOverlay::ResetDrag()
{
    mPressMapper = AffineTransformMapper();
    mPressInverseMapper = AffineTransformMapper();
    mDragMode = OverlayDragMode::NONE;
    mGrabPoint = QPointF();
    mAnchorPoint = QPointF();
    mGrabOffset = QPointF();
    mRotationReference = 0;
    mPressSignX = mPressSignY = 1;
}

void TransformOverlay::StartDrag(double viewX, double viewY, double canvasX, double canvasY)
{
    if (!mpBehaviour)
        return;
    mPressParams = mContentParams;
    AffineTransformParams const k = GetComposite();
    mPressMapper = AffineTransformMapper::Forward(k);
    mPressInverseMapper = AffineTransformMapper::Inverse(k);
    OverlayHit const hit = HitTest(mPressMapper, mPressInverseMapper, mViewMapper, mInverseViewMapper, viewX, viewY);
    mDragMode = hit.mode;
    mGrabPoint = hit.grab;
    mAnchorPoint = hit.anchor;
    mGrabOffset = QPointF(mPressMapper.dx - canvasX, mPressMapper.dy - canvasY);
    if (mpSnapHandler)
        mpSnapHandler->SnapDeltaXY(Coord2d<float>(0, 0));

    Edges const e = GetEdges();
    QPointF const v = drag_map(mViewMapper, drag_map(mPressMapper, QPointF(e.CentreX(), e.CentreY())));
    double const a0 = std::atan2(viewY - v.y(), viewX - v.x()) * kDegreesPerRadian;
    mRotationReference = mViewMapper.fx == -1 ? a0 + mPressMapper.angle : a0 - mPressMapper.angle;

    mPressSignX = mSignX = hit.grab.x() - hit.anchor.x() < 0 ? -1 : 1;
    mPressSignY = mSignY = hit.grab.y() - hit.anchor.y() < 0 ? -1 : 1;
    update();
}

void TransformOverlay::Drag(double viewX, double viewY, double canvasX, double canvasY, bool shift, bool alt)
{
    if (!mpBehaviour)
        return;
    if (!mAltRemembered) {
        mAltRemembered = true;
        mRememberedAlt = alt;
    } else if (alt != mRememberedAlt) {
        // Between anchored and centred scaling: start again from the press.
        mRememberedAlt = alt;
        mContentParams = mPressParams;
        mSignX = mPressSignX;
        mSignY = mPressSignY;
    }
    switch (mDragMode) {
    case OverlayDragMode::SCALE_FDIAG:
    case OverlayDragMode::SCALE_BDIAG:
    case OverlayDragMode::SCALE_HOR:
    case OverlayDragMode::SCALE_VER:
        DragScale(mDragMode, QPointF(canvasX, canvasY), alt, shift);
        break;
    case OverlayDragMode::ROTATE:
        DragRotate(viewX, viewY, shift);
        break;
    case OverlayDragMode::MOVE:
        DragMove(canvasX, canvasY);
        break;
    case OverlayDragMode::NONE:
        break;
    }
    NotifyContentsChanged();
}

void TransformOverlay::DragScale(OverlayDragMode mode, QPointF canvas, bool alt, bool shift)
{
    Edges const e = GetEdges();
    double const angle = mContentParams.angle;
    SnapHandlerInterface* const snap = mpSnapHandler.get();
    Coord2d<float> o(0, 0);
    bool const corner = mode == OverlayDragMode::SCALE_FDIAG || mode == OverlayDragMode::SCALE_BDIAG;
    if (snap) {
        if (corner) {
            if (!mShiftHeld && !mAltHeld)
                o = snap->SnapDeltaXY(Coord2d<float>(0, 0));
        } else {
            double const r = std::fmod(angle, 180.0);
            bool const horizontal = mode == OverlayDragMode::SCALE_HOR;
            // A turned content's own x axis runs vertically on the canvas.
            if (r == 0)
                o = horizontal ? Coord2d<float>(snap->SnapDeltaX(Coord2d<float>(0, 0)).x, 0)
                               : Coord2d<float>(0, snap->SnapDeltaY(Coord2d<float>(0, 0)).y);
            else if (std::abs(r) == 90)
                o = horizontal ? Coord2d<float>(0, snap->SnapDeltaY(Coord2d<float>(0, 0)).y)
                               : Coord2d<float>(snap->SnapDeltaX(Coord2d<float>(0, 0)).x, 0);
        }
    }
    bool const square = std::fmod(angle, 90.0) == 0;
    bool const noGuide = !snap || (!snap->mHasGuideX && !snap->mHasGuideY);
    QPointF const target = noGuide && square ? QPointF(std::round(canvas.x()), std::round(canvas.y()))
                                             : QPointF(canvas.x() + o.x, canvas.y() + o.y);
    QPointF const u = drag_map(mPressInverseMapper, target);

    QPointF const centre(e.CentreX(), e.CentreY());
    QPointF const anchor = alt ? centre : mAnchorPoint;
    double const dx = alt ? 2 * (u.x() - centre.x()) : u.x() - anchor.x();
    double const dy = alt ? 2 * (u.y() - centre.y()) : u.y() - anchor.y();
    double const pressSx = 1 / mPressInverseMapper.sx;
    double const pressSy = 1 / mPressInverseMapper.sy;

    bool const scaleX = mode != OverlayDragMode::SCALE_VER;
    bool const scaleY = mode != OverlayDragMode::SCALE_HOR;
    double fx = scaleX ? drag_factor(dx, e.width) : 1;
    double fy = scaleY ? drag_factor(dy, e.height) : 1;
    if (corner && (alt || shift))
        fx = fy = std::max(fx, fy);
    mContentParams.SetScaleAroundPoint(scaleX ? fx * pressSx : pressSx, scaleY ? fy * pressSy : pressSy, anchor.x(),
                                       anchor.y());
    if (scaleX && ((dx < 0 && mSignX == 1) || (dx >= 0 && mSignX == -1))) {
        mContentParams.FlipAroundPoint(1, anchor.x(), anchor.y());
        mSignX = -mSignX;
    }
    if (scaleY && ((dy < 0 && mSignY == 1) || (dy >= 0 && mSignY == -1))) {
        mContentParams.FlipAroundPoint(2, anchor.x(), anchor.y());
        mSignY = -mSignY;
    }
}

void TransformOverlay::DragRotate(double viewX, double viewY, bool shift)
{
    Edges const e = GetEdges();
    QPointF const v = drag_map(mViewMapper, drag_map(mPressMapper, QPointF(e.CentreX(), e.CentreY())));
    double theta = (std::atan2(viewY - v.y(), viewX - v.x()) * kDegreesPerRadian - mRotationReference) * mViewMapper.fx;
    if (shift) {
        double const q = theta * 0.022222222222222223;
        double const lower = 45 * std::floor(q), upper = 45 * std::ceil(q);
        theta = std::abs(theta - lower) < std::abs(upper - theta) ? lower : upper;
    }
    mContentParams.SetAngleAroundPoint(theta, e.CentreX(), e.CentreY());
}

void TransformOverlay::DragMove(double canvasX, double canvasY)
{
    QTransform const q = mContentParams.GetQTransform(0);
    double const dx = canvasX - q.dx() + mGrabOffset.x();
    double const dy = canvasY - q.dy() + mGrabOffset.y();
    Coord2d<float> s{float(dx), float(dy)};
    if (mpSnapHandler)
        s = mpSnapHandler->SnapDeltaXY(s);
    bool const guideX = mpSnapHandler && mpSnapHandler->mHasGuideX;
    bool const guideY = mpSnapHandler && mpSnapHandler->mHasGuideY;
    // Unscaled and axis-aligned content stays on whole canvas pixels unless
    // a guide holds it.
    if (std::fmod(mContentParams.angle, 90.0) == 0 && mContentParams.sx == 1 && mContentParams.sy == 1) {
        mContentParams.tx = guideX ? mContentParams.tx + s.x : std::round(mContentParams.tx + dx);
        mContentParams.ty = guideY ? mContentParams.ty + s.y : std::round(mContentParams.ty + dy);
    } else {
        mContentParams.tx += s.x;
        mContentParams.ty += s.y;
    }
}

bool TransformOverlay::HandleModifierPress(int key)
{
    if (key == Qt::Key_Shift) {
        mShiftHeld = true;
        mAltHeld = false;
    } else {
        mAltHeld = true;
        mShiftHeld = false;
    }
    if (mDragMode != OverlayDragMode::NONE) {
        if (mpSnapHandler)
            mpSnapHandler->ClearGuides();
        QPointF const canvas = ToCanvas(mPointerPos);
        Drag(mPointerPos.x(), mPointerPos.y(), canvas.x(), canvas.y(), mShiftHeld, mAltHeld);
    }
    return true;
}

bool TransformOverlay::HandleModifierRelease(int key)
{
    if (mDragMode == OverlayDragMode::NONE) {
        mShiftHeld = mAltHeld = false;
        return false;
    }
    if (key == Qt::Key_Shift)
        mShiftHeld = false;
    else if (key == Qt::Key_Alt)
        mAltHeld = false;
    else
        return false;
    QPointF const canvas = ToCanvas(mPointerPos);
    Drag(mPointerPos.x(), mPointerPos.y(), canvas.x(), canvas.y(), mShiftHeld, mAltHeld);
    return true;
}

void TransformOverlay::OnPinchGesture(QPinchGesture* gesture)
{
    // The centre comes in screen coordinates; the gesture transform acts on
    // canvas points.
    QPointF const screen(float(gesture->centerPoint().x()), float(gesture->centerPoint().y()));
    QPointF const c = ToCanvas(screen - QPointF(mapToGlobal(QPoint(0, 0))));
    QPinchGesture::ChangeFlags const flags = gesture->changeFlags();
    if (flags & QPinchGesture::RotationAngleChanged) {
        float const change = float(gesture->rotationAngle() - gesture->lastRotationAngle());
        mGestureParams.SetAngleAroundPoint(mGestureParams.angle + change, c.x(), c.y());
    }
    if (flags & QPinchGesture::ScaleFactorChanged) {
        double const s = mGestureParams.sx * gesture->scaleFactor();
        mGestureParams.SetScaleAroundPoint(s, s, c.x(), c.y());
    }
    if (gesture->state() == Qt::GestureFinished) {
        mContentParams.ComposeInPlace(mGestureParams);
        mGestureParams = AffineTransformParams();
    }
    NotifyContentsChanged();
    update();
}

void TransformOverlay::OnTwoFingerGesture(TwoFingerTransformGesture* gesture)
{
    QLineF const start(ToCanvas(gesture->mStartLine.p1()), ToCanvas(gesture->mStartLine.p2()));
    QLineF const current(ToCanvas(gesture->mCurrentLine.p1()), ToCanvas(gesture->mCurrentLine.p2()));
    mGestureParams.SetFromLines(start, current, mContentParams.sx, mContentParams.sy, mContentParams.angle, 1.0,
                                kMinFactor, kMaxFactor);
    if (gesture->mFinished) {
        mContentParams.ComposeInPlace(mGestureParams);
        mGestureParams = AffineTransformParams();
    }
    NotifyContentsChanged();
    update();
}

TransformOverlay::OverlaySnapHandler::OverlaySnapHandler(Viewport* viewport, TransformOverlay* overlay)
    : SnapHandlerInterface(viewport, 10.0f)
    , mpOverlay(overlay)
{
}

std::vector<float> TransformOverlay::OverlaySnapHandler::GetLinesX()
{
    return canvas_edge_lines(mpViewport, true);
}

std::vector<float> TransformOverlay::OverlaySnapHandler::GetLinesY()
{
    return canvas_edge_lines(mpViewport, false);
}

SnappedObjects TransformOverlay::OverlaySnapHandler::GetSnappedObjects()
{
    SnappedObjects objects;
    auto add = [&objects](QPointF p) {
        objects.push_back(
            std::make_shared<SnappedCoord2dF>(std::make_shared<Coord2d<float>>(float(p.x()), float(p.y()))));
    };
    switch (mpOverlay->mDragMode) {
    case OverlayDragMode::SCALE_FDIAG:
    case OverlayDragMode::SCALE_BDIAG:
    case OverlayDragMode::SCALE_HOR:
    case OverlayDragMode::SCALE_VER:
        add(mpOverlay->ToCanvas(mpOverlay->mPointerPos));
        break;
    case OverlayDragMode::MOVE: {
        Edges const e = mpOverlay->GetEdges();
        QTransform const q = mpOverlay->GetComposite().GetQTransform(0);
        for (QPointF p : {QPointF(e.left, e.top), QPointF(e.right, e.top), QPointF(e.left, e.bottom),
                          QPointF(e.right, e.bottom), QPointF(e.CentreX(), e.CentreY())})
            add(q.map(p));
        break;
    }
    case OverlayDragMode::NONE:
    case OverlayDragMode::ROTATE:
        break;
    }
    return objects;
}
