#include "common/qt/canvas/transform_overlay.h"

#include "common/core/angles.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/transform_behaviour.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/canvas/cursor_manager.h"
#include "common/qt/canvas/touch_gestures.h"
#include "parameters/exec_in_thread.h"

#include <QCursor>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

int overlay_dpi()
{
    return DpiManager::GetInstance().GetCurrentDpi();
}

int overlay_round(float v)
{
    return int(std::round(v));
}

QPointF overlay_map(AffineTransformMapper const& m, double x, double y)
{
    return QPointF(m.m11 * x + m.m21 * y + m.dx, m.m12 * x + m.m22 * y + m.dy);
}

int overlay_cursor_of(OverlayDragMode mode)
{
    switch (mode) {
    case OverlayDragMode::SCALE_FDIAG: return CursorType::SCALE_CROSS1;
    case OverlayDragMode::SCALE_BDIAG: return CursorType::SCALE_CROSS2;
    case OverlayDragMode::SCALE_HOR: return CursorType::SCALE_HORIZ;
    case OverlayDragMode::SCALE_VER: return CursorType::SCALE_VERT;
    case OverlayDragMode::ROTATE: return CursorType::ROTATE;
    case OverlayDragMode::MOVE: return CursorType::MOVE;
    case OverlayDragMode::NONE: break;
    }
    return CursorType::BASIC;
}

} // namespace

TransformOverlay::TransformOverlay(QWidget* parent)
    : OverlayWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    if (Qt::GestureType const twoFinger = two_finger_transform_gesture_type())
        grabGesture(twoFinger);
    grabGesture(Qt::PinchGesture);
    setAttribute(Qt::WA_MouseTracking);

    mpScalableImageControls = new QWidget(this);
    mpScalableImageControls->setObjectName("mpScalableImageControls");
    auto* const ok = new QPushButton(tr("Ok"), mpScalableImageControls);
    auto* const cancel = new QPushButton(tr("Cancel"), mpScalableImageControls);
    connect(ok, &QPushButton::clicked, this, &TransformOverlay::Confirm);
    connect(cancel, &QPushButton::clicked, this, &TransformOverlay::Cancel);
    auto* const layout = new QHBoxLayout(mpScalableImageControls);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ok);
    layout->addWidget(cancel);

    QPointer<TransformOverlay> self(this);
    mDpiListener = DpiManager::GetInstance().AddOnDpiChangedCallback(
        thread(),
        [self](int, int) {
            if (self)
                self->PlaceControls();
        },
        true);

    mTouchHandler.mOnBegin = [this](QTouchEvent* e) { OnPointerPress(nullptr, e); };
    mTouchHandler.mOnUpdate = [this](QTouchEvent* e) { OnPointerMove(nullptr, e); };
    mTouchHandler.mOnEnd = [this](QTouchEvent*) {
        ResetDrag();
        if (mpSnapHandler)
            mpSnapHandler->ClearGuides();
    };
    HideOverlay();
}

TransformOverlay::~TransformOverlay()
{
    DpiManager::GetInstance().RemoveOnDpiChangedCallback(mDpiListener);
    if (QWidget* const parent = parentWidget())
        parent->removeEventFilter(this);
}

void TransformOverlay::PlaceControls()
{
    float const d = float(overlay_dpi());
    int const bw = std::max(1, overlay_round(d * 2.0833333f));
    int const bh = std::max(1, overlay_round(d * 0.3611111f));
    QWidget* const parent = parentWidget();
    if (!parent)
        return;
    mpScalableImageControls->setGeometry(parent->width() / 2 - bw / 2, parent->height() - bh, bw, bh);
}

void TransformOverlay::Open(std::shared_ptr<TransformBehaviour> behaviour, Viewport* viewport,
                            AffineTransformMapper const& view, AffineTransformMapper const& inverseView)
{
    if (QThread::currentThread() == thread()) {
        OpenHere(std::move(behaviour), viewport, view, inverseView);
        return;
    }
    QPointer<TransformOverlay> self(this);
    exec_in_thread(
        thread(),
        [self, behaviour, viewport, view, inverseView] {
            if (self)
                self->OpenHere(behaviour, viewport, view, inverseView);
        },
        false, "");
}

void TransformOverlay::OpenHere(std::shared_ptr<TransformBehaviour> behaviour, Viewport* viewport,
                                AffineTransformMapper const& view, AffineTransformMapper const& inverseView)
{
    if (!behaviour || !behaviour->IsImageValid()) {
        Cancel();
        return;
    }
    // A behaviour still open would otherwise never restore what it moves.
    if (std::shared_ptr<TransformBehaviour> const open = std::move(mpBehaviour)) {
        open->Cancel();
        emit Canceled();
    }
    PlaceControls();
    if (!mpSnapHandler)
        mpSnapHandler = std::make_unique<OverlaySnapHandler>(viewport, this);
    mpBehaviour = std::move(behaviour);
    mViewMapper = view;
    mInverseViewMapper = inverseView;
    mContentParams = AffineTransformParams();
    mGestureParams = AffineTransformParams();

    if (GetBehaviourKind() == 2) {
        float cw = mpBehaviour->GetWidth();
        float ch = mpBehaviour->GetHeight();
        float const a = cw / ch;
        Canvas const* const canvas = viewport ? viewport->mpCanvas : nullptr;
        float const W = canvas ? float(canvas->GetWidth()) : cw;
        float const H = canvas ? float(canvas->GetHeight()) : ch;
        if (W < cw) {
            ch = W / a;
            cw = W;
        }
        float y;
        if (H < ch) {
            cw = a * H;
            ch = H;
            y = 0;
        } else {
            y = std::round((H - ch) * 0.5f);
        }
        float const x = std::round((W - cw) * 0.5f);
        SetContentsWidth(overlay_round(cw));
        SetContentsHeight(overlay_round(ch));
        SetContentsX(int(x));
        SetContentsY(int(y));
    } else {
        NotifyContentsChanged();
    }

    setFocus(Qt::OtherFocusReason);
    show();
    QPointer<TransformOverlay> self(this);
    exec_in_gui_thread(
        [self] {
            if (self)
                emit self->Opened();
        },
        "");
}

void TransformOverlay::HideOverlay()
{
    if (QWidget* const parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
    hide();
}

void TransformOverlay::Confirm()
{
    if (!IsOpen())
        return;
    HideOverlay();
    // Let go at once: a later Cancel must not reach a finished behaviour.
    if (std::shared_ptr<TransformBehaviour> const behaviour = std::move(mpBehaviour))
        behaviour->Confirm(AffineTransformMapper::Forward(GetComposite()));
    emit Confirmed();
}

void TransformOverlay::Cancel()
{
    HideOverlay();
    if (std::shared_ptr<TransformBehaviour> const behaviour = std::move(mpBehaviour))
        behaviour->Cancel();
    emit Canceled();
}

TransformOverlay::Edges TransformOverlay::GetEdges() const
{
    Edges e;
    if (!mpBehaviour)
        return e;
    QRect const r = mpBehaviour->GetRect();
    if (r.right() < r.left() || r.bottom() < r.top()) {
        e.left = r.left();
        e.top = r.top();
        e.right = e.left;
        e.bottom = e.top;
        return e;
    }
    e.left = r.left();
    e.top = r.top();
    e.width = double(r.right() - r.left() + 1);
    e.height = double(r.bottom() - r.top() + 1);
    e.right = e.left + e.width;
    e.bottom = e.top + e.height;
    return e;
}

void TransformOverlay::NotifyContentsChanged()
{
    mOnContentsChanged.Process("TransformOverlay::ContentsChanged");
}

void TransformOverlay::AddOnContentsChangedCallback(QThread* thread, std::function<void()> const& function)
{
    mOnContentsChanged.Add(thread, function);
}

void TransformOverlay::SetContentsX(int x)
{
    Edges const e = GetEdges();
    QTransform const q = GetComposite().GetQTransform(0);
    double m = q.map(QPointF(e.left, e.top)).x();
    for (QPointF p : {QPointF(e.right, e.top), QPointF(e.left, e.bottom), QPointF(e.right, e.bottom)})
        m = std::min(m, q.map(p).x());
    mContentParams.tx += x - m;
    NotifyContentsChanged();
    update();
}

void TransformOverlay::SetContentsY(int y)
{
    Edges const e = GetEdges();
    QTransform const q = GetComposite().GetQTransform(0);
    double m = q.map(QPointF(e.left, e.top)).y();
    for (QPointF p : {QPointF(e.right, e.top), QPointF(e.left, e.bottom), QPointF(e.right, e.bottom)})
        m = std::min(m, q.map(p).y());
    mContentParams.ty += y - m;
    NotifyContentsChanged();
    update();
}

void TransformOverlay::SetContentsWidth(int w)
{
    Edges const e = GetEdges();
    if (!(e.width > 0))
        return;
    mContentParams.SetScaleAroundPoint(std::abs(w / e.width), GetComposite().sy, e.left, e.top);
    NotifyContentsChanged();
    update();
}

void TransformOverlay::SetContentsHeight(int h)
{
    Edges const e = GetEdges();
    if (!(e.height > 0))
        return;
    mContentParams.SetScaleAroundPoint(GetComposite().sx, std::abs(h / e.height), e.left, e.top);
    NotifyContentsChanged();
    update();
}

namespace {

// The content centre in single precision, as the numeric entry turns and
// mirrors about it.
QPointF overlay_entry_pivot(TransformOverlay::Edges const& e)
{
    return QPointF(float(e.left) + float(e.width) * 0.5f, float(e.top) + float(e.height) * 0.5f);
}

} // namespace

void TransformOverlay::SetContentsRotationAngle(double a)
{
    QPointF const pivot = overlay_entry_pivot(GetEdges());
    mContentParams.ClearAngleAroundPoint(pivot.x(), pivot.y());
    mContentParams.SetAngleAroundPoint(a, pivot.x(), pivot.y());
    NotifyContentsChanged();
    update();
}

void TransformOverlay::Flip(int mask)
{
    QPointF const pivot = overlay_entry_pivot(GetEdges());
    mContentParams.FlipAroundPoint(mask, pivot.x(), pivot.y());
    NotifyContentsChanged();
    update();
}

QPoint TransformOverlay::GetContentsPosition() const
{
    Edges const e = GetEdges();
    QTransform const q = GetComposite().GetQTransform(0);
    QPointF const first = q.map(QPointF(e.left, e.top));
    double mx = first.x(), my = first.y();
    for (QPointF p : {QPointF(e.right, e.top), QPointF(e.left, e.bottom), QPointF(e.right, e.bottom)}) {
        QPointF const m = q.map(p);
        mx = std::min(mx, m.x());
        my = std::min(my, m.y());
    }
    return QPoint(int(std::round(mx)), int(std::round(my)));
}

QSize TransformOverlay::GetContentsSize() const
{
    Edges const e = GetEdges();
    AffineTransformParams const k = GetComposite();
    return QSize(int(std::round(e.width * k.sx)), int(std::round(e.height * k.sy)));
}

double TransformOverlay::GetContentsRotationAngle() const
{
    return normalize_angle_180(GetComposite().angle);
}

int TransformOverlay::GetBehaviourKind() const
{
    if (!mpBehaviour)
        return 0;
    return mpBehaviour->IsLayerTransform() ? 1 : 2;
}

AffineTransformMapper TransformOverlay::ContentToView() const
{
    AffineTransformMapper const K = AffineTransformMapper::Forward(GetComposite());
    AffineTransformMapper const& V = mViewMapper;
    AffineTransformMapper D;
    D.m11 = V.m11 * K.m11 + V.m21 * K.m12;
    D.m12 = V.m12 * K.m11 + V.m22 * K.m12;
    D.m21 = V.m11 * K.m21 + V.m21 * K.m22;
    D.m22 = V.m12 * K.m21 + V.m22 * K.m22;
    D.dx = V.m11 * K.dx + V.m21 * K.dy + V.dx;
    D.dy = V.m12 * K.dx + V.m22 * K.dy + V.dy;
    D.angle = K.angle + V.angle;
    D.sx = K.sx * V.sx;
    D.sy = K.sy * V.sy;
    D.fx = K.fx * V.fx;
    D.fy = K.fy * V.fy;
    D.kind = K.kind | V.kind;
    return D;
}

QPointF TransformOverlay::ToCanvas(QPointF view) const
{
    return overlay_map(mInverseViewMapper, view.x(), view.y());
}

OverlayHit TransformOverlay::HitTest(AffineTransformMapper const& contentToCanvas,
                                     AffineTransformMapper const& canvasToContent, AffineTransformMapper const& view,
                                     AffineTransformMapper const& inverseView, double x, double y)
{
    OverlayHit hit;
    if (!mpBehaviour)
        return hit;
    auto toView = [&](double cx, double cy) {
        QPointF const c = overlay_map(contentToCanvas, cx, cy);
        return overlay_map(view, c.x(), c.y());
    };
    QPointF const canvas = overlay_map(inverseView, x, y);
    QPointF const p = overlay_map(canvasToContent, canvas.x(), canvas.y());

    Edges const e = GetEdges();
    double const l = e.left, t = e.top, r = e.right, b = e.bottom, cx = e.CentreX(), cy = e.CentreY();
    float const radius = float(overlay_dpi()) * 0.22222222f;

    struct Handle
    {
        double x, y;
        double shiftX, shiftY;
        OverlayDragMode mode;
        double gx, gy, ax, ay;
        bool atPointer;
    };
    using M = OverlayDragMode;
    Handle const handles[] = {
        {l, t, 0, 0, M::SCALE_FDIAG, l, t, r, b, false},
        {r, t, -1, 0, M::SCALE_BDIAG, r, t, l, b, false},
        {l, b, 0, -1, M::SCALE_BDIAG, l, b, r, t, false},
        {r, b, -1, -1, M::SCALE_FDIAG, r, b, l, t, false},
        {cx, t, 0, 0, M::SCALE_VER, cx, t, cx, b, false},
        {cx, b, 0, -1, M::SCALE_VER, cx, b, cx, t, false},
        {l, cy, 0, 0, M::SCALE_HOR, l, cy, r, cy, false},
        {r, cy, -1, 0, M::SCALE_HOR, r, cy, l, cy, false},
        {cx, cy, 0, 0, M::MOVE, 0, 0, 0, 0, true},
    };
    float best = radius;
    Handle const* taken = nullptr;
    for (Handle const& h : handles) {
        QPointF const at = toView(h.x, h.y) + QPointF(h.shiftX, h.shiftY);
        float const dx = float(x - at.x()), dy = float(y - at.y());
        float const d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            taken = &h;
        }
    }
    if (taken) {
        hit.mode = taken->mode;
        hit.grab = taken->atPointer ? p : QPointF(taken->gx, taken->gy);
        hit.anchor = taken->atPointer ? p : QPointF(taken->ax, taken->ay);
        return hit;
    }
    if (l < p.x() && p.x() < r && t < p.y() && p.y() < b) {
        hit.mode = M::MOVE;
        hit.grab = hit.anchor = p;
    } else {
        hit.mode = M::ROTATE;
        hit.grab = p;
        hit.anchor = QPointF(cx, cy);
    }
    return hit;
}

void TransformOverlay::UpdateCursor()
{
    int id;
    if (mViewportMoving) {
        id = CursorType::MOVE;
    } else if (mDragMode != OverlayDragMode::NONE) {
        id = overlay_cursor_of(mDragMode);
    } else {
        QPoint const inBar = mpScalableImageControls->mapFromGlobal(QCursor::pos());
        if (inBar.x() > 0 && inBar.x() <= mpScalableImageControls->width() && inBar.y() > 0
            && inBar.y() <= mpScalableImageControls->height()) {
            CursorManager::GetInstance().SetCursor(CursorType::ARROW, this, QTransform());
            return;
        }
        AffineTransformParams const k = GetComposite();
        OverlayHit const hit = HitTest(AffineTransformMapper::Forward(k), AffineTransformMapper::Inverse(k),
                                       mViewMapper, mInverseViewMapper, mPointerPos.x(), mPointerPos.y());
        id = overlay_cursor_of(hit.mode);
    }
    QTransform viewPart;
    viewPart.rotate(mViewMapper.angle);
    viewPart.scale(mViewMapper.fx, mViewMapper.fy);
    QTransform const transform =
        GetComposite().GetQTransform(AffineTransformPart::TRANSLATION | AffineTransformPart::SCALE) * viewPart;
    CursorManager::GetInstance().SetCursor(CursorType::Enum(id), this, transform);
}

void TransformOverlay::paintEvent(QPaintEvent*)
{
    if (!mpBehaviour)
        return;
    QPainter painter(this);
    mpBehaviour->Draw(painter, AffineTransformMapper::Forward(GetComposite()), mViewMapper);
    DrawFrame(painter, ContentToView());
    if (mpSnapHandler)
        mpSnapHandler->DrawGuides(painter);
    UpdateCursor();
}

void TransformOverlay::DrawFrame(QPainter& painter, AffineTransformMapper const& D)
{
    QTransform const T(D.m11, D.m12, 0, D.m21, D.m22, 0, D.dx, D.dy, 1);
    painter.save();
    painter.setTransform(T);
    QPen pen;
    pen.setWidthF(1.1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Edges const e = GetEdges();
    double const x1 = e.left, y1 = e.top, w = e.width, h = e.height;
    QRectF const frame(x1, y1, w, h);
    painter.drawRects(&frame, 1);

    QPixmap const key(":/cursors/snap_key.png");
    QPixmap const centre(":/cursors/snap_center.png");
    struct Mark
    {
        QPointF at;
        QPixmap const* pixmap;
    };
    Mark const marks[] = {
        {{x1, y1}, &key},          {{x1 + w / 2, y1}, &key},     {{x1 + w, y1}, &key},
        {{x1, y1 + h / 2}, &key},  {{x1 + w / 2, y1 + h / 2}, &centre}, {{x1 + w, y1 + h / 2}, &key},
        {{x1, y1 + h}, &key},      {{x1 + w / 2, y1 + h}, &key}, {{x1 + w, y1 + h}, &key},
    };
    for (Mark const& m : marks) {
        QPointF const q = T.map(m.at);
        QTransform turn;
        turn.translate(q.x(), q.y());
        turn.rotate(D.angle);
        turn.translate(-q.x(), -q.y());
        painter.setTransform(turn);
        painter.drawPixmap(int(q.x() - m.pixmap->width() / 2.0), int(q.y() - m.pixmap->height() / 2.0), *m.pixmap);
    }
    painter.restore();
}

bool TransformOverlay::HandleGesture(QEvent* event)
{
    auto* const gestures = static_cast<QGestureEvent*>(event);
    if (Qt::GestureType const twoFinger = two_finger_transform_gesture_type()) {
        if (auto* const g = static_cast<TwoFingerTransformGesture*>(gestures->gesture(twoFinger))) {
            OnTwoFingerGesture(g);
            return true;
        }
    }
    if (auto* const g = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
        OnPinchGesture(g);
        return true;
    }
    return false;
}

bool TransformOverlay::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        if (isHidden())
            return false;
        if (mTouchHandler.IsCommitted())
            return true;
        return HandleGesture(event);
    }
    return OverlayWidget::event(event);
}

bool TransformOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && !isHidden()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent*>(event)->buttons() & Qt::RightButton)
                return false;
            return !mViewportMoving;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                return false;
            return !mViewportMoving;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            if (mViewportMoving)
                return false;
            mTouchHandler.ProcessEvent(event);
            return true;
        case QEvent::Gesture:
            if (!mTouchHandler.IsCommitted())
                HandleGesture(event);
            return true;
        default:
            break;
        }
    }
    return OverlayWidget::eventFilter(watched, event);
}

void TransformOverlay::mousePressEvent(QMouseEvent* event)
{
    if (mTouchHandler.IsActive() || mTouchHandler.IsMultiFinger()) {
        event->ignore();
        return;
    }
    OnPointerPress(event, nullptr);
    QWidget::mousePressEvent(event);
}

void TransformOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (mTouchHandler.IsActive() || mTouchHandler.IsMultiFinger()) {
        event->ignore();
        return;
    }
    OnPointerMove(event, nullptr);
    QWidget::mouseMoveEvent(event);
}

void TransformOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    mTouchHandler.OnMouseRelease();
    ResetDrag();
    if (mpSnapHandler)
        mpSnapHandler->ClearGuides();
    QWidget::mouseReleaseEvent(event);
}

bool TransformOverlay::HandleKeyPress(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        Cancel();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (IsOpen())
            Confirm();
        return true;
    case Qt::Key_Shift:
    case Qt::Key_Alt:
        return HandleModifierPress(event->key());
    default:
        return false;
    }
}

bool TransformOverlay::HandleKeyRelease(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return false;
    return HandleModifierRelease(event->key());
}
