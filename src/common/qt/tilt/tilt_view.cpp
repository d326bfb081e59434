#include "common/qt/tilt/tilt_view.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "common/core/dpi_manager.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/toolkit/message_box.h"
#include "fluid/fluid_interface.h"
#include "input/accelerometer.h"
#include "parameters/exec_in_thread.h"
#include "parameters/parameter_number.h"
#include "undo/action_tilt.h"
#include "undo/actions.h"

namespace {

constexpr float kMaxTilt = 0.005f;

float clean_tilt(double v)
{
    if (std::isnan(v))
        return 0.0f;
    return float(std::clamp(v, -double(kMaxTilt), double(kMaxTilt)));
}

} // namespace

TiltView::TiltView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    QPointer<TiltView> const self(this);
    DpiManager::GetInstance().AddOnDpiChangedCallback(thread(), [self](int, int) {
        if (self)
            self->OnDpiChanged(0);
    }, true);

    QWidget* const main = dialog_parent();
    QScreen* screen = main ? QGuiApplication::screenAt(main->mapToGlobal(QPoint(0, 0))) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        screen->setOrientationUpdateMask(Qt::PortraitOrientation | Qt::LandscapeOrientation
                                         | Qt::InvertedPortraitOrientation | Qt::InvertedLandscapeOrientation);
        SetOrientation(screen->orientation());
        connect(screen, &QScreen::orientationChanged, this,
                [this](Qt::ScreenOrientation orientation) { SetOrientation(orientation); });
    }
}

TiltView::~TiltView() = default;

int TiltView::Dpi() const
{
    return DpiManager::GetInstance().GetCurrentDpi();
}

void TiltView::OnDpiChanged(int)
{
    mCenterRadius = float(Dpi()) * (11.0f / 72.0f);
    update();
}

void TiltView::SetPainter(PainterQtInterface* painter)
{
    mpPainter = painter;
    Bind(painter ? painter->GetFluid() : nullptr, painter ? painter->GetActions() : nullptr);
    if (!painter)
        return;
    if (Viewport* const viewport = painter->GetViewport()) {
        QPointer<TiltView> const self(this);
        viewport->AddOnTransformChangedCallback(thread(), [self, viewport] {
            if (!self)
                return;
            AffineTransformParams const view = viewport->GetViewParams();
            self->OnViewTransformChanged(view.angle, view.fx, view.fy);
        }, true);
    }
    connect(painter, &PainterQtInterface::TiltEnableDisable, this, &TiltView::EnableDisable, Qt::UniqueConnection);
}

void TiltView::Bind(FluidInterface* fluid, Actions* actions)
{
    mpFluid = fluid;
    mpActions = actions;
    mTilt = ActionTilt::ReadTilt(fluid);
    Parameters<FluidParameterIds::Enum>* const parameters = fluid ? fluid->GetFluidParameters() : nullptr;
    if (!parameters)
        return;
    QPointer<TiltView> const self(this);
    QThread* const gui = thread();
    int axis = 0;
    for (auto id : {FluidParameterIds::tiltSpeedX, FluidParameterIds::tiltSpeedY}) {
        // Read where it was written; the view takes the value on its own thread.
        parameters->GetFloat(id)->mOnChangeCallbacksTyped.Add(CALLBACKS_ANY_THREAD, [self, gui, axis](ParameterFloat* p) {
            float const value = p->mValue;
            exec_in_thread(gui, [self, axis, value] {
                if (self)
                    self->OnTiltWritten(axis, value);
            }, true, "TiltView");
        });
        ++axis;
    }
    update();
}

void TiltView::OnTiltWritten(int axis, float value)
{
    // A drag in progress owns the tilt: the painter's echoes of its earlier
    // moves would only take it back.
    if (!mPressed)
        (axis == 0 ? mTilt.x : mTilt.y) = value;
    update();
}

void TiltView::OnPainterThread(std::function<void()> const& work)
{
    if (mpPainter)
        mpPainter->Exec(work, "TiltView");
    else
        work();
}

Coord2d<float> TiltView::GetTilt() const
{
    return mTilt;
}

void TiltView::SetTilt(Coord2d<float> tilt)
{
    if (!mActive)
        return;
    auto finite = [](float v) { return std::isnan(v) ? 0.0f : v; };
    mTilt = {finite(tilt.x), finite(tilt.y)};
    FluidInterface* const fluid = mpFluid;
    Coord2d<float> const t = mTilt;
    OnPainterThread([fluid, t] { ActionTilt::WriteTilt(fluid, t); });
}

void TiltView::SetActive(bool on)
{
    if (on == mActive)
        return;
    if (on) {
        mActive = true;
        SetTilt(mOldTilt);
    } else {
        mOldTilt = GetTilt();
        SetTilt({0.0f, 0.0f});
        mActive = false;
    }
}

void TiltView::EnableDisable()
{
    SetActive(!mActive);
    update();
}

void TiltView::SetLockToCanvas(bool on)
{
    mMode = on ? LOCKED_TO_CANVAS : FOLLOW_SCREEN;
}

void TiltView::SetUndocked(bool undocked)
{
    mUndocked = undocked;
    update();
}

Coord2d<float> TiltView::Map(QTransform const& t, Coord2d<float> v)
{
    QPointF const p = t.map(QPointF(v.x, v.y));
    return {float(p.x()), float(p.y())};
}

QPointF TiltView::GetTiltOld() const
{
    Coord2d<float> const t = mMode == FOLLOW_SCREEN ? Map(mCanvasToScreen, mOldTilt) : mOldTilt;
    return QPointF(t.x, t.y);
}

QPointF TiltView::GetTiltCurrent() const
{
    Coord2d<float> const current = GetTilt();
    Coord2d<float> const t = mMode == FOLLOW_SCREEN ? Map(mCanvasToScreen, current) : current;
    return QPointF(t.x, t.y);
}

void TiltView::SetState(QPointF const& oldTilt, QPointF const& currentTilt, bool active)
{
    SetActive(active);
    mOldTilt = {clean_tilt(oldTilt.x()), clean_tilt(oldTilt.y())};
    SetTilt({clean_tilt(currentTilt.x()), clean_tilt(currentTilt.y())});
    update();
}

void TiltView::OnViewTransformChanged(double angle, double mirrorX, double mirrorY)
{
    bool const follow = mMode != LOCKED_TO_CANVAS;
    Coord2d<float> a, b;
    if (follow) {
        a = Map(mCanvasToScreen, GetTilt());
        b = Map(mCanvasToScreen, mOldTilt);
    }
    QTransform t;
    t.rotate(angle);
    t.scale(mirrorX, mirrorY);
    mCanvasToScreen = t;
    mScreenToCanvas = t.inverted();
    if (follow) {
        SetTilt(Map(mScreenToCanvas, a));
        mOldTilt = Map(mScreenToCanvas, b);
    }
    update();
}

float TiltView::GetOuterRadius() const
{
    float const m = float(DpiManager::GetInstance().GetScaledPixels(4, 72));
    return float(std::min(width(), height())) * 0.5f - m;
}

bool TiltView::IsOverCenter(QPoint const& p) const
{
    float const dx = float(p.x()) - float(width()) * 0.5f;
    float const dy = float(p.y()) - float(height()) * 0.5f;
    return std::sqrt(dx * dx + dy * dy) < mCenterRadius;
}

void TiltView::SetTiltFromPosition(QPoint const& p)
{
    Coord2d<float> const d =
        Map(mScreenToCanvas, {float(double(p.x()) - width() * 0.5), float(double(p.y()) - height() * 0.5)});
    float const g = std::sqrt(d.x * d.x + d.y * d.y);
    Coord2d<float> tilt;
    if (g > mCenterRadius) {
        float const r = GetOuterRadius();
        double s = 0.0;
        if (r > mCenterRadius)
            s = (double(std::min(g, r)) - mCenterRadius) / (double(r) - mCenterRadius) * double(kMaxTilt);
        else
            s = kMaxTilt;
        float const strength = std::clamp(float(s), 0.0f, kMaxTilt);
        tilt = {d.x / g * strength, d.y / g * strength};
    }
    mLastMousePosition = p;
    SetTilt(tilt);
}

void TiltView::mousePressEvent(QMouseEvent* event)
{
    if (!mpFluid)
        return;
    QPoint const p = event->localPos().toPoint();
    // The button is what a newcomer grabs to drag: only a click, released
    // without leaving it, switches the tilt.
    if (IsOverCenter(p)) {
        mCenterPressed = true;
        return;
    }
    StartDrag(event->buttons(), p);
}

void TiltView::StartDrag(Qt::MouseButtons buttons, QPoint const& p)
{
    mCenterPressed = false;
    if (mMode == ACCELEROMETER)
        return;
    mActive = true;
    mOldTilt = GetTilt();
    mPressed = true;
    if (buttons == Qt::LeftButton)
        SetTiltFromPosition(p);
}

void TiltView::mouseMoveEvent(QMouseEvent* event)
{
    if (!mpFluid)
        return;
    QPoint const p = event->localPos().toPoint();
    if (event->buttons() == Qt::LeftButton) {
        if (IsOverCenter(p))
            return;
        // Out of the button: the press was the start of a drag.
        if (mCenterPressed) {
            StartDrag(event->buttons(), p);
            update();
            return;
        }
        if (mMode == ACCELEROMETER)
            return;
        SetTiltFromPosition(p);
        update();
        return;
    }
    mHover = IsOverCenter(p);
    update();
}

void TiltView::mouseReleaseEvent(QMouseEvent*)
{
    if (!mpFluid)
        return;
    mPressed = false;
    if (mCenterPressed) {
        mCenterPressed = false;
        SetActive(!mActive);
    }
    if (mpActions) {
        Actions* const actions = mpActions;
        FluidInterface* const fluid = mpFluid;
        Coord2d<float> const from = mOldTilt;
        Coord2d<float> const to = GetTilt();
        OnPainterThread([actions, fluid, from, to] { actions->Add(std::make_unique<ActionTilt>(fluid, from, to)); });
    }
    update();
}

QMatrix4x4 TiltView::GetOrientationMatrix(Qt::ScreenOrientation orientation)
{
    switch (orientation) {
    case Qt::PortraitOrientation:
        return QMatrix4x4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    case Qt::InvertedPortraitOrientation:
        return QMatrix4x4(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    case Qt::InvertedLandscapeOrientation:
        return QMatrix4x4(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    default:
        return QMatrix4x4();
    }
}

void TiltView::OnAccelerometerUpdated(float x, float y, float z)
{
    QVector3D const v = mOrientation.map(QVector3D(x, y, z));
    // An all-zero or broken reading has no direction.
    if (!(v.lengthSquared() > 0.0f) || !std::isfinite(v.lengthSquared()))
        return;
    QVector3D const n = v.normalized();
    mLastReading = n;
    QVector3D const w = mCalibration.map(n);
    float dx = w.x() * mSensitivity;
    float dy = w.y() * mSensitivity;
    float const len = std::sqrt(dx * dx + dy * dy);
    Coord2d<float> tilt;
    if (len > 0.05f) {
        if (len > 1.0f) {
            dx /= len;
            dy /= len;
        }
        tilt = Map(mScreenToCanvas, {dx * kMaxTilt, -dy * kMaxTilt});
    }
    if (mActive) {
        SetTilt(tilt);
    } else {
        mOldTilt = tilt;
        update();
    }
}

void TiltView::CenterAccelerometer()
{
    if (mMode != ACCELEROMETER || mLastReading.isNull())
        return;
    QVector3D const m = -mLastReading.normalized();
    QVector3D const target(0.0f, 0.0f, 1.0f);
    mCalibration.setToIdentity();
    double const angle = std::acos(std::clamp(double(QVector3D::dotProduct(m, target)), -1.0, 1.0))
                         * 57.29577951308232;
    if (angle > 1.0) {
        QVector3D axis = QVector3D::crossProduct(m, target);
        // Upside down: any axis across the reading turns it over.
        if (axis.isNull())
            axis = QVector3D(1.0f, 0.0f, 0.0f);
        mCalibration.rotate(float(angle), axis.normalized());
    }
    if (mActive) {
        SetTilt({0.0f, 0.0f});
    } else {
        mOldTilt = {0.0f, 0.0f};
        update();
    }
}

void TiltView::SetUseAccelerometer(bool on)
{
    if (on) {
        mModeColor = mAccelerometerColor;
        if (mpProxy) {
            mpProxy->SetEnabled(true);
        } else {
            mpProxy = std::make_unique<AccelerometerUpdateProxy>();
            connect(mpProxy.get(), &AccelerometerUpdateProxy::TripleUpdated, this,
                    [this](double x, double y, double z, int) { OnAccelerometerUpdated(float(x), float(y), float(z)); });
        }
        mMode = ACCELEROMETER;
        if (mpProxy->GetTag() != 0)
            OnAccelerometerUpdated(float(mpProxy->GetMeanX()), float(mpProxy->GetMeanY()), float(mpProxy->GetMeanZ()));
        SetActive(true);
    } else {
        mModeColor = mMouseColor;
        if (mpProxy)
            mpProxy->SetEnabled(false);
        mMode = FOLLOW_SCREEN;
    }
    update();
}

void TiltView::paintEvent(QPaintEvent*)
{
    if (!mpFluid)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen const basePen = painter.pen();
    int const d = Dpi();
    QPointF const c(width() * 0.5, height() * 0.5);
    float const r = GetOuterRadius();
    float const m = float(DpiManager::GetInstance().GetScaledPixels(4, 72));
    if (mUndocked) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRect(0, 0, width(), height());
        path.addEllipse(c, width() * 0.5, double(r + m));
        painter.setPen(Qt::transparent);
        QBrush const before = painter.brush();
        painter.setBrush(mBackgroundColor);
        painter.drawPath(path);
        painter.setBrush(before);
    }
    DrawTilt(painter, basePen, c, 0.0f, r, mCenterRadius);
    QColor const colour = mActive ? mModeColor : (mHover ? mInactiveHoverColor : mInactiveColor);
    QPen pen = basePen;
    pen.setColor(colour);
    painter.setPen(pen);
    painter.setBrush(colour);
    float const button = mCenterRadius - float(d) * (3.0f / 72.0f);
    painter.drawEllipse(c, button, button);
}

void TiltView::DrawTilt(QPainter& painter, QPen const& basePen, QPointF const& c, float extra, float outer, float inner)
{
    int const d = Dpi();
    Coord2d<float> const t = mActive ? GetTilt() : mOldTilt;
    Coord2d<float> const s = Map(mCanvasToScreen, t);
    float const l2 = s.x * s.x + s.y * s.y;
    float const len = std::sqrt(l2);
    QPen thin = basePen;
    thin.setWidthF(float(d) * (1.0f / 72.0f));
    thin.setColor(mInactiveColor);
    thin.setCapStyle(Qt::FlatCap);
    painter.setBrush(Qt::NoBrush);
    if (l2 > 0.0f) {
        QPointF const u(s.x / len, s.y / len);
        painter.setPen(thin);
        painter.drawLine(c + inner * u, c + outer * u);
        QPen thick = basePen;
        thick.setWidthF(float(d) * (4.0f / 72.0f));
        thick.setColor(mActive ? mModeColor : (mHover ? mInactiveHoverColor : mInactiveColor));
        thick.setCapStyle(Qt::FlatCap);
        double rho = (double(outer) - inner) * 200.00000447034847 * len + inner;
        rho = std::clamp(rho, double(std::min(inner, outer)), double(std::max(inner, outer)));
        painter.setPen(thick);
        painter.drawLine(c + inner * u, c + rho * u);
    } else if (mLastMousePosition != QPoint(-10000, -10000)) {
        QPointF const v = QPointF(mLastMousePosition) - c;
        double const vl = std::hypot(v.x(), v.y());
        if (vl > 0.001) {
            QPointF const u = v / vl;
            painter.setPen(thin);
            painter.drawLine(c + inner * u, c + outer * u);
        }
    }
    QPen circle = basePen;
    circle.setColor(mCircleColor);
    circle.setWidthF(float(d) * (1.5f / 72.0f) + 2.0f * extra);
    painter.setPen(circle);
    painter.drawEllipse(c, outer, outer);
    painter.drawEllipse(c, inner, inner);
}
