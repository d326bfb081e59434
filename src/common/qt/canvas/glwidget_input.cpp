#include "common/qt/canvas/glwidget.h"

#include <QGestureEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QTransform>
#include <QWheelEvent>

#include <cmath>

#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/editor.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/tools/wacom_controller.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/presets/gui_new_brush_icon.h"
#include "common/core/angles.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/canvas/touch_gestures.h"
#include "settings/settings.h"

namespace {

// The pointer's own button, or none for anything else (no button, several).
Mouse::EButton button_of(int qtButtons)
{
    switch (qtButtons) {
    case Qt::LeftButton:
        return Mouse::LEFT_BUTTON;
    case Qt::RightButton:
        return Mouse::RIGHT_BUTTON;
    case Qt::MiddleButton:
        return Mouse::MIDDLE_BUTTON;
    default:
        return Mouse::NO_BUTTON;
    }
}

Qt::MouseButton qt_button_of(int button)
{
    switch (button) {
    case Mouse::LEFT_BUTTON:
        return Qt::LeftButton;
    case Mouse::RIGHT_BUTTON:
        return Qt::RightButton;
    case Mouse::MIDDLE_BUTTON:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}

Coord2d<float> to_coord(QPointF p) { return Coord2d<float>(float(p.x()), float(p.y())); }

// Mouse positions in whole pixels, pen positions with their fraction, a
// touch at its first point.
Coord2d<float> position_of(QMouseEvent* mouse, QTabletEvent* tablet, QTouchEvent* touch, Coord2d<float> fallback)
{
    if (mouse)
        return to_coord(QPointF(mouse->localPos().toPoint()));
    if (tablet)
        return to_coord(tablet->posF());
    if (touch && !touch->touchPoints().isEmpty())
        return to_coord(touch->touchPoints().first().pos());
    return fallback;
}

QEvent::Type release_kind(QMouseEvent* mouse, QTabletEvent* tablet)
{
    if (mouse)
        return QEvent::MouseButtonRelease;
    if (tablet)
        return QEvent::TabletRelease;
    return QEvent::TouchEnd;
}

QTransform to_qtransform(AffineTransformMapper const& m) { return QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy); }

// The pointer's angle about the view centre, degrees.
float pointer_angle(Coord2d<float> p, int width, int height)
{
    return float(std::atan2(p.y - height * 0.5f, p.x - width * 0.5f) * 57.29578f);
}

} // namespace

// --- Preferences and helpers ------------------------------------------------

void GLWidget::PreferencesChanged()
{
    Settings settings;
    settings.BeginGroup("tablet");
    mUseSynthesizedMouse = !settings.GetValue("high_precision").toBool();
    settings.endGroup();
}

Coord2d<float> GLWidget::ToCanvas(Coord2d<float> widgetPos) const
{
    // The capture canvas sits unscaled at its offset in the widget.
    if (GuiNewBrushIcon* const capture = BrushIconCapture())
        return Coord2d<float>(widgetPos.x - capture->GetOffset().x, widgetPos.y - capture->GetOffset().y);
    Viewport* const viewport = mpPainter->GetViewport();
    if (!viewport)
        return widgetPos;
    // A copy taken under the viewport's lock: the viewport thread rewrites
    // the transforms while it applies queued view changes.
    AffineTransformMapper const m = viewport->GetTransforms().inverse;
    double const x = widgetPos.x;
    double const y = widgetPos.y;
    return Coord2d<float>(float(m.m11 * x + m.m21 * y + m.dx), float(m.m12 * x + m.m22 * y + m.dy));
}

bool GLWidget::EditorTakesPointer() const
{
    ToolManager* const tools = mpPainter->GetBrushManager();
    EditorPath const* const path = mpEditor ? mpEditor->GetPath() : nullptr;
    return path && !path->points.empty() && tools && tools->mCanDraw
           && tools->mSelectedId == ToolId::TINDRA;
}

GuiNewBrushIcon* GLWidget::BrushIconCapture() const
{
    GuiNewBrushIcon* const capture = mpGuiNewBrushIcon;
    return capture && capture->IsActive() ? capture : nullptr;
}

void GLWidget::PostRecord(PointerRecord const& record)
{
    mpPainter->PostPointerRecord(record);
    if (mOnPointerRecord)
        mOnPointerRecord(record);
}

// --- Qt handlers ------------------------------------------------------------

void GLWidget::mousePressEvent(QMouseEvent* event)
{
    if (!mCoreInitialized)
        return;
    if (event->source() != Qt::MouseEventNotSynthesized && !mUseSynthesizedMouse)
        return;
    if (mTabletDown || mTouchHandler.IsActive() || mTouchHandler.IsMultiFinger()) {
        event->ignore();
        return;
    }
    mMousePressed = true;
    PointerPressEvent(event, nullptr, nullptr);
    // A press without exactly one button of its own is not taken; left
    // marked, the next move would read as a release lost on the way.
    mMousePressed = mMouse.mButtons != Mouse::NO_BUTTON;
}

void GLWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!mCoreInitialized)
        return;
    if (mTabletDown || mTouchHandler.IsActive() || mTouchHandler.IsMultiFinger()) {
        event->ignore();
        return;
    }
    if (mMousePressed && event->source() != Qt::MouseEventNotSynthesized && !mUseSynthesizedMouse) {
        event->ignore();
        return;
    }
    PointerMoveEvent(event, nullptr, nullptr);
}

void GLWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mCoreInitialized || !mMousePressed)
        return;
    mTouchHandler.OnMouseRelease();
    if (mTabletDown || (event->source() != Qt::MouseEventNotSynthesized && !mUseSynthesizedMouse)
        || mTouchHandler.IsActive() || mTouchHandler.IsMultiFinger()) {
        event->ignore();
        return;
    }
    if (button_of(event->button()) != mMouse.mButtons)
        return;
    mMousePressed = false;
    PointerReleaseEvent(event, nullptr, nullptr);
}

void GLWidget::tabletEvent(QTabletEvent* event)
{
    if (!mCoreInitialized)
        return;
    event->accept();
    PainterAquarelle* const painter = mpPainter;
    if (!mUseSynthesizedMouse) {
        switch (event->type()) {
        case QEvent::TabletPress:
            if (mTouchHandler.IsActive() || mTouchHandler.IsMultiFinger()) {
                if (mMousePressed)
                    FinishPointerEvent(QEvent::MouseButtonRelease, mMouse.mPos, Mouse::EButton(mMouse.mButtons), false);
                else
                    FinishPointerEvent(QEvent::TouchEnd, mMouse.mPos, Mouse::EButton(mMouse.mButtons), true);
            } else if (mMousePressed) {
                FinishPointerEvent(QEvent::MouseButtonRelease, mMouse.mPos, Mouse::EButton(mMouse.mButtons), false);
            }
            mTabletDown = true;
            PointerPressEvent(nullptr, event, nullptr);
            break;
        case QEvent::TabletMove:
            PointerMoveEvent(nullptr, event, nullptr);
            break;
        case QEvent::TabletRelease:
            mTabletDown = false;
            PointerReleaseEvent(nullptr, event, nullptr);
            break;
        default:
            break;
        }
        return;
    }

    // Low precision: the system's mouse events draw, the pen brings pressure.
    Viewport* const viewport = painter->GetViewport();
    if (viewport && viewport->mIsMoving)
        return;
    PointerRecord record;
    record.kind = EventKind::TABLET;
    record.position = ToCanvas(to_coord(event->posF()));
    switch (event->type()) {
    case QEvent::TabletPress:
        KeyboardActionManager::GetInstance().HandlePointerPress(nullptr, event);
        record.pen.emplace(*event);
        record.runOn = PointerRecord::RunOn::END_ACTIVE;
        PostRecord(record);
        break;
    case QEvent::TabletMove:
        record.pen.emplace(*event);
        PostRecord(record);
        break;
    case QEvent::TabletRelease:
        KeyboardActionManager::GetInstance().HandlePointerRelease(nullptr, event);
        record.penLifted = true;
        PostRecord(record);
        break;
    default:
        break;
    }
}

void GLWidget::wheelEvent(QWheelEvent* event)
{
    if (!mCoreInitialized)
        return;
    // Shared by every canvas: small trackpad steps add up to whole levels.
    static int total = 0;
    QPoint const delta = event->angleDelta();
    total += delta.y() != 0 ? delta.y() : delta.x();
    float const s = float(total) * (1.0f / 120.0f);
    if (std::fabs(s) < 1.0f)
        return;
    Qt::KeyboardModifiers const modifiers = event->modifiers();
    if (modifiers & ~Qt::KeyboardModifiers(Qt::AltModifier)) {
        total = 0;
        return;
    }
    if (Viewport* const viewport = mpPainter->GetViewport())
        viewport->AddScale(int(s), to_coord(event->position()));
    total = 0;
}

void GLWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (!mCoreInitialized)
        return;
    QEvent::Type const kind = mMousePressed ? QEvent::MouseButtonRelease
                              : mTabletDown ? QEvent::TabletRelease
                                            : QEvent::TouchEnd;
    FinishPointerEvent(kind, mMouse.mPos, Mouse::EButton(mMouse.mButtons), true);
}

bool GLWidget::GestureEvent(QGestureEvent* event)
{
    if (mTouchHandler.IsCommitted())
        return true;
    Viewport* const viewport = mpPainter->GetViewport();
    if (Qt::GestureType const twoFinger = two_finger_transform_gesture_type()) {
        if (auto* const gesture = static_cast<TwoFingerTransformGesture*>(event->gesture(twoFinger))) {
            if (viewport)
                viewport->GestureTransform(gesture->mStartLine, gesture->mCurrentLine, gesture->mFinished);
            return true;
        }
    }
    if (auto* const pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture))) {
        Coord2d<float> const centre = to_coord(pinch->centerPoint());
        if (viewport) {
            if (pinch->changeFlags() & QPinchGesture::RotationAngleChanged)
                viewport->AddRotation(float(pinch->rotationAngle() - pinch->lastRotationAngle()), centre);
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                viewport->AddScale(float(pinch->scaleFactor()), centre);
        }
        return true;
    }
    return false;
}

// --- The common paths -------------------------------------------------------

void GLWidget::PointerPressEvent(QMouseEvent* mouse, QTabletEvent* tablet, QTouchEvent* touch)
{
    mStillRepeatSent = false;
    KeyboardActionManager::GetInstance().HandlePointerPress(touch, tablet);

    int const qtButtons = mouse ? int(mouse->buttons()) : tablet ? int(tablet->buttons()) : int(Qt::LeftButton);
    Mouse::EButton const button = button_of(qtButtons);
    if (button == Mouse::NO_BUTTON)
        return;
    if (mMouse.mButtons != Mouse::NO_BUTTON)
        return;

    PainterAquarelle* const painter = mpPainter;
    Viewport* const viewport = painter->GetViewport();
    Coord2d<float> const p = position_of(mouse, tablet, touch, mMouse.mPos);
    mMouse.SetButtons(button);
    mMouse.Press(int(p.x), int(p.y));
    PlacePointer(p);

    if (button == Mouse::RIGHT_BUTTON) {
        bool const toCoronaEditor = mpCoronaFieldEditor && mpCoronaFieldEditor->IsShown()
                                    && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
        if (!toCoronaEditor) {
            painter->StartMovingViewport();
            return;
        }
    }
    if (viewport && viewport->mIsMoving) {
        painter->StartMovingViewport();
        return;
    }
    if (painter->IsRotatingViewport() && button == Mouse::LEFT_BUTTON) {
        if (viewport) {
            float const r = float(normalize_angle_180(viewport->GetTransforms().forward.angle));
            mRotationOffset = pointer_angle(mMouse.mPos, viewport->mWidth, viewport->mHeight) - r;
        }
        return;
    }
    GuiNewBrushIcon* const capture = BrushIconCapture();
    if (capture) {
        if (capture->OnPointerPress(mMouse.mPos))
            return;
    } else if (mpCoronaFieldEditor && mpCoronaFieldEditor->GetCoronaFields()) {
        mpCoronaFieldEditor->MousePress(mMouse);
        return;
    } else if (EditorTakesPointer()) {
        mpEditor->MousePress();
        return;
    }

    if (button != Mouse::LEFT_BUTTON)
        return;
    mStrokeActive = true;
    mStrokeReleased = false;
    mTrailingMoves = 20;
    emit PaintingStarted();
    Mouse const canvasMouse(mMouse, viewport ? to_qtransform(viewport->GetTransforms().inverse) : QTransform());

    PointerRecord record;
    record.kind = EventKind::PRESS;
    record.position = canvasMouse.mPos;
    record.mouse = canvasMouse;
    if (tablet) {
        record.pen.emplace(*tablet);
        record.runOn = PointerRecord::RunOn::END_SELECTED;
    } else if (touch) {
        record.touchCopy = true;
        record.runOn = PointerRecord::RunOn::END_SELECTED;
    }
    PostRecord(record);
}

void GLWidget::PlacePointer(Coord2d<float> const& p)
{
    // Arriving, the cursor has no earlier place whose ring is to be cleared.
    if (!mPointerOnCanvas)
        mCursorUpdatePos = p;
    mPointerOnCanvas = true;
}

void GLWidget::PointerMoveEvent(QMouseEvent* mouse, QTabletEvent* tablet, QTouchEvent* touch)
{
    mStillRepeatSent = false;
    int const qtButtons = mouse ? int(mouse->buttons()) : tablet ? int(tablet->buttons()) : int(Qt::LeftButton);
    Qt::MouseButton const pressed = qt_button_of(mMouse.mButtons);

    Coord2d<float> const p = position_of(mouse, tablet, touch, mMouse.mPos);
    mMouse.Move(p);
    PlacePointer(p);
    Mouse::TimePoint const when = mMouse.mTimeMove;
    Update();

    bool const touchFlags = mTouchHandler.IsActive() || mTouchHandler.IsMultiFinger();
    if (!mStrokeActive && !touchFlags && !mMousePressed && !mTabletDown)
        return;

    // A release the widget never saw, for example outside the window.
    if ((pressed != Qt::NoButton && !(qtButtons & pressed)) || (pressed == Qt::NoButton && qtButtons != Qt::NoButton))
        FinishPointerEvent(release_kind(mouse, tablet), mMouse.mPos, Mouse::EButton(mMouse.mButtons), true);

    PainterAquarelle* const painter = mpPainter;
    Viewport* const viewport = painter->GetViewport();
    if (viewport && viewport->mIsMoving
        && (mMouse.mButtons == Mouse::LEFT_BUTTON || mMouse.mButtons == Mouse::RIGHT_BUTTON)) {
        viewport->Move(int(mMouse.mPos.x), int(mMouse.mPos.y), int(mMouse.mPosPrev.x), int(mMouse.mPosPrev.y));
    } else if (painter->IsRotatingViewport() && mMouse.mButtons == Mouse::LEFT_BUTTON) {
        if (viewport)
            viewport->SetRotation(pointer_angle(mMouse.mPos, viewport->mWidth, viewport->mHeight) - mRotationOffset);
    } else if (!painter->GetStrokeSession()->IsBrushDrawing() && EditorTakesPointer()) {
        mpEditor->MouseMove();
    } else if (mStrokeActive) {
        Coord2d<float> const at = ToCanvas(p);
        PointerRecord record;
        record.kind = EventKind::MOVE;
        record.position = at;
        record.when = when;
        if (tablet)
            record.pen.emplace(*tablet);
        PostRecord(record);
        if (mStrokeReleased && mTrailingMoves > 0)
            --mTrailingMoves;
        if (mTrailingMoves == 0)
            mStrokeActive = false;
    }

    if (mMouse.mButtons == Mouse::LEFT_BUTTON)
        emit PointerPaintingSignal(QPointF(p.x, p.y));
}

void GLWidget::PointerReleaseEvent(QMouseEvent* mouse, QTabletEvent* tablet, QTouchEvent* touch)
{
    KeyboardActionManager::GetInstance().HandlePointerRelease(touch, tablet);
    Mouse::EButton const button = mouse    ? button_of(mouse->button())
                                  : tablet ? button_of(tablet->button())
                                           : Mouse::LEFT_BUTTON;
    Coord2d<float> const p = position_of(mouse, tablet, touch, mMouse.mPos);
    FinishPointerEvent(release_kind(mouse, tablet), p, button, true);
}

void GLWidget::FinishPointerEvent(QEvent::Type kind, Coord2d<float> widgetPos, Mouse::EButton button, bool post)
{
    mMouse.SetButtons(Mouse::NO_BUTTON);
    mMouse.SetReleasePos(int(widgetPos.x), int(widgetPos.y));
    // The press is over in the widget whoever takes the release: a flag left
    // set would turn away touches and swallow moves until the next release.
    if (kind == QEvent::MouseButtonRelease)
        mMousePressed = false;
    else if (kind == QEvent::TabletRelease)
        mTabletDown = false;

    PainterAquarelle* const painter = mpPainter;
    Viewport* const viewport = painter->GetViewport();
    if (viewport && viewport->mIsMoving && button == Mouse::RIGHT_BUTTON) {
        painter->EndMovingViewport();
        return;
    }
    if (mpCoronaFieldEditor && mpCoronaFieldEditor->GetCoronaFields()) {
        mpCoronaFieldEditor->MouseRelease(mMouse);
        return;
    }
    if (!BrushIconCapture() && EditorTakesPointer()) {
        mpEditor->MouseRelease();
        return;
    }

    if (mStrokeActive)
        mStrokeReleased = true;
    emit PaintingFinished();

    Coord2d<float> const at = ToCanvas(widgetPos);
    int const b = button;
    PointerRecord record;
    record.kind = EventKind::RELEASE;
    record.position = at;
    record.button = b;
    if (kind == QEvent::MouseButtonRelease) {
        if (post)
            PostRecord(record);
    } else if (kind == QEvent::TabletRelease) {
        record.penLifted = true;
        PostRecord(record);
    } else {
        mTouchHandler.Reset();
        PostRecord(record);
    }
}

void GLWidget::OnTouchCancel(QTouchEvent* event)
{
    mStrokeActive = false;
    mpPainter->CancelTouchStroke();
    KeyboardActionManager::GetInstance().HandlePointerRelease(event, nullptr);
    FinishPointerEvent(QEvent::TouchEnd, mMouse.mPos, Mouse::EButton(mMouse.mButtons), true);
}

void GLWidget::SendStillPointerMove()
{
    if (!mStrokeActive || mStillRepeatSent)
        return;
    if (Mouse::Clock::now() - mMouse.mTimeMove <= std::chrono::milliseconds(100))
        return;
    QPointF const at(mMouse.mPos.x, mMouse.mPos.y);
    Qt::KeyboardModifiers const modifiers = QGuiApplication::keyboardModifiers();
    if (mTouchHandler.IsActive() || mTouchHandler.IsMultiFinger()) {
        QTouchEvent::TouchPoint point;
        point.setState(Qt::TouchPointStationary);
        point.setPos(at);
        QTouchEvent event(QEvent::TouchUpdate, const_cast<QTouchDevice*>(mTouchHandler.GetDevice()), modifiers,
                          Qt::TouchPointStationary, {point});
        PointerMoveEvent(nullptr, nullptr, &event);
    } else {
        // The buttons still held: once the stroke's press was released, a
        // made-up left button would read as a release lost on the way.
        Qt::MouseButton const held = qt_button_of(mMouse.mButtons);
        QMouseEvent event(QEvent::MouseMove, at, held, held, modifiers);
        PointerMoveEvent(&event, nullptr, nullptr);
    }
    mStillRepeatSent = true;
}

// --- Keys and the dispatcher ------------------------------------------------

void GLWidget::keyPressEvent(QKeyEvent* event)
{
    if (!mCoreInitialized)
        return;
    if (mpCoronaFieldEditor && mpCoronaFieldEditor->IsActive()) {
        if (event->key() == Qt::Key_Shift) {
            mpCoronaFieldEditor->SetBboxShiftMode(true);
            mpCoronaFieldEditor->SetBboxKeyModifier(2);
            event->accept();
        } else if (event->key() == Qt::Key_Control) {
            mpCoronaFieldEditor->SetBboxKeyModifier(1);
            event->accept();
        }
    }
    QWidget::keyPressEvent(event);
}

void GLWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (!mCoreInitialized)
        return;
    if (mpCoronaFieldEditor && mpCoronaFieldEditor->IsActive()) {
        if (event->key() == Qt::Key_Shift) {
            mpCoronaFieldEditor->SetBboxShiftMode(false);
            mpCoronaFieldEditor->SetBboxKeyModifier(event->modifiers() & Qt::ControlModifier ? 1 : 0);
            event->accept();
        } else if (event->key() == Qt::Key_Control) {
            mpCoronaFieldEditor->SetBboxKeyModifier(event->modifiers() & Qt::ShiftModifier ? 2 : 0);
            event->accept();
        }
    }
    QWidget::keyReleaseEvent(event);
}

bool GLWidget::event(QEvent* event)
{
    if (!mCoreInitialized)
        return QWidget::event(event);
    if (event->type() == QEvent::TouchBegin) {
        // A touch during a mouse or pen stroke ends that stroke.
        if (mMousePressed) {
            FinishPointerEvent(QEvent::MouseButtonRelease, mMouse.mPos, Mouse::EButton(mMouse.mButtons), true);
            return true;
        }
        if (mTabletDown) {
            FinishPointerEvent(QEvent::TabletRelease, mMouse.mPos, Mouse::EButton(mMouse.mButtons), true);
            return true;
        }
    }
    if (mTouchHandler.ProcessEvent(event))
        return true;
    if (event->type() == QEvent::Gesture)
        return GestureEvent(static_cast<QGestureEvent*>(event));
    return QWidget::event(event);
}

void GLWidget::DialogProcessingCanceled()
{
    emit EventPressFromGlWidgetChanged(QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), false, 1));
}
