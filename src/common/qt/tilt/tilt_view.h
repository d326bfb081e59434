#pragma once

#include <functional>

#include <QColor>
#include <QMatrix4x4>
#include <QPoint>
#include <QPointF>
#include <QTransform>
#include <QVector3D>
#include <QWidget>

#include <memory>

#include "common/qt/toolkit/tilt_view_interface.h"
#include "parameters/coord2d.h"

class AccelerometerUpdateProxy;
class Actions;
class FluidInterface;
class PainterQtInterface;

// The round control that shows and sets the canvas tilt, the fluid's tilt
// speeds (tiltSpeedX, tiltSpeedY, canvas coordinates, at most 0.005 each).
// A drag, from anywhere, the centre button too, sets the direction and the
// strength (nothing inside the centre button, full strength at the outer
// circle); a click on the button that stays on it switches the tilt off,
// holding it, and on again; every release adds
// one ActionTilt to the undo stack. The drag is on screen, the tilt on the
// canvas: in FOLLOW_SCREEN (and ACCELEROMETER) a turn or mirror of the view
// recomputes the tilt so that it keeps its direction on screen, in
// LOCKED_TO_CANVAS it turns with the canvas. In ACCELEROMETER the readings
// of a sensor (AccelerometerUpdateProxy) set the tilt and drags are ignored.
// GUI thread; nothing happens until a painter (or a fluid) is bound.
class TiltView : public QWidget, public TiltViewInterface
{
    Q_OBJECT
public:
    enum Mode
    {
        LOCKED_TO_CANVAS = 0,
        FOLLOW_SCREEN = 1,
        ACCELEROMETER = 2,
    };

    explicit TiltView(QWidget* parent = nullptr);
    ~TiltView() override;

    // Binds the painter's fluid, undo stack, view and tilt toggle.
    void SetPainter(PainterQtInterface* painter);
    // The parts SetPainter binds, for a view without a whole painter.
    void Bind(FluidInterface* fluid, Actions* actions);

    Coord2d<float> GetTilt() const;
    // Nothing while switched off; a coordinate that is not a number is 0.
    void SetTilt(Coord2d<float> tilt);
    void SetActive(bool on);
    bool IsActive() const override { return mActive; }
    void SetLockToCanvas(bool on);
    void SetUndocked(bool undocked);
    bool IsUndocked() const { return mUndocked; }
    Mode GetMode() const { return mMode; }
    // The tilt before the present gesture, and the one held while off.
    Coord2d<float> GetHeldTilt() const { return mOldTilt; }

    // The remembered state: mapped to the screen in FOLLOW_SCREEN only.
    QPointF GetTiltOld() const override;
    QPointF GetTiltCurrent() const override;
    // Stored values that are no numbers count as 0, others are clamped.
    void SetState(QPointF const& oldTilt, QPointF const& currentTilt, bool active) override;

    // The view's rotation (degrees) and mirror factors (+1 or -1).
    void OnViewTransformChanged(double angle, double mirrorX, double mirrorY);
    QTransform GetCanvasToScreen() const { return mCanvasToScreen; }

    void SetSensitivity(float sensitivity) { mSensitivity = sensitivity; }
    float GetSensitivity() const { return mSensitivity; }
    void SetUseAccelerometer(bool on);
    void CenterAccelerometer();
    AccelerometerUpdateProxy* GetAccelerometerProxy() const { return mpProxy.get(); }
    QMatrix4x4 GetCalibration() const { return mCalibration; }
    static QMatrix4x4 GetOrientationMatrix(Qt::ScreenOrientation orientation);
    void SetOrientation(Qt::ScreenOrientation orientation) { mOrientation = GetOrientationMatrix(orientation); }

    float GetCenterRadius() const { return mCenterRadius; }
    float GetOuterRadius() const;
    bool IsOverCenter(QPoint const& p) const;

public slots:
    void EnableDisable();
    void OnDpiChanged(int);
    void OnAccelerometerUpdated(float x, float y, float z);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static Coord2d<float> Map(QTransform const& t, Coord2d<float> v);
    void SetTiltFromPosition(QPoint const& p);
    // A press outside the centre button, or a press on it leaving it.
    void StartDrag(Qt::MouseButtons buttons, QPoint const& p);
    // A tilt written on the painter thread (an undo, a redo, our own write).
    void OnTiltWritten(int axis, float value);
    // Runs on the painter thread, at once when there is no painter.
    void OnPainterThread(std::function<void()> const& work);
    void DrawTilt(QPainter& painter, QPen const& basePen, QPointF const& c, float extra, float outer, float inner);
    int Dpi() const;

    PainterQtInterface* mpPainter = nullptr;
    FluidInterface* mpFluid = nullptr;
    Actions* mpActions = nullptr;
    Coord2d<float> mOldTilt;
    // The tilt as this view last set or was told it; the fluid's parameters
    // belong to the painter thread, which is told every change.
    Coord2d<float> mTilt;
    bool mPressed = false;
    // A press on the centre button that has not left it yet: a click.
    bool mCenterPressed = false;
    float mCenterRadius = 11.0f;
    bool mHover = false;
    bool mUndocked = false;
    bool mActive = true;
    QPoint mLastMousePosition{-10000, -10000};
    QColor mModeColor{"#3796df"};
    QColor mAccelerometerColor{"#f7b306"};
    QColor mMouseColor{"#3796df"};
    QColor mInactiveColor{"#a2a2a2"};
    QColor mInactiveHoverColor{"#b9b9b9"};
    QColor mCircleColor{"#d0d0d0"};
    QColor mBackgroundColor{"#393939"};
    Mode mMode = FOLLOW_SCREEN;
    QTransform mCanvasToScreen;
    QTransform mScreenToCanvas;
    float mSensitivity = 1.0f;
    QMatrix4x4 mCalibration;
    QMatrix4x4 mOrientation;
    QVector3D mLastReading{0.0f, 0.0f, -1.0f};
    std::unique_ptr<AccelerometerUpdateProxy> mpProxy;
};
