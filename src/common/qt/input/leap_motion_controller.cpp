#include "common/qt/input/leap_motion_controller.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWebSocket>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "parameters/scoped_guard.h"
#include "settings/settings.h"

namespace {

// The widget under the cursor, when it belongs to the active window: a
// frame from another process must not click into whatever lies beneath.
QWidget* press_target_at(QPoint const& position)
{
    QWidget* const widget = QApplication::widgetAt(position);
    QWidget* const active = QApplication::activeWindow();
    if (!widget || !active || widget->window() != active)
        return nullptr;
    return widget;
}

// 0 to 1 over [0, extent), the far edge on its last pixel.
int screen_offset(float normal, int extent)
{
    float const clamped = std::clamp(normal, 0.0f, 1.0f);
    return std::min(static_cast<int>(static_cast<float>(extent) * clamped), std::max(extent - 1, 0));
}

} // namespace

LeapMotionController::LeapMotionController(QWidget* parent, quint16 port)
    : QObject(parent)
    , mParent(parent)
    , mSocket(new QWebSocket(QString(), QWebSocketProtocol::Version13, this))
    , mPort(port)
{
    qRegisterMetaType<Leap::Frame>();
    qRegisterMetaType<Leap::Vector>();
    mHeartbeatTimer.setInterval(kHeartbeatMilliseconds);
    // Messages over the frame's cap are dropped once read; a peer sending far
    // more than that is not buffered at all: the socket closes instead.
    mSocket->setMaxAllowedIncomingMessageSize(4 * quint64(Leap::Frame::kMaxMessageBytes));
    LoadSettings();
}

LeapMotionController::~LeapMotionController()
{
    // Deleted while the socket delivers a message: the socket goes once it
    // is back in the event loop, not under its own feet.
    if (mInMessage) {
        disconnect(mSocket, nullptr, this, nullptr);
        mSocket->setParent(nullptr);
        mSocket->deleteLater();
    }
}

void LeapMotionController::LoadSettings()
{
    Settings settings;
    settings.BeginGroup("leap");
    bool const enabled = settings.GetValue("enabled").toBool();
    if (enabled != mEnabled) {
        mEnabled = enabled;
        if (enabled)
            Connect();
        else
            Disconnect();
    }
    mTwoFingerMode = settings.GetValue("mouse_press").toString() == QLatin1String("1") ? 1 : 0;
    settings.endGroup();
}

void LeapMotionController::Connect()
{
    connect(mSocket, &QWebSocket::connected, this, &LeapMotionController::OnConnected);
    connect(mSocket, &QWebSocket::disconnected, this, &LeapMotionController::OnDisconnected);
    // Whole messages: a message split over several frames is read once it is all here.
    connect(mSocket, &QWebSocket::textMessageReceived, this, &LeapMotionController::OnMessage);
    connect(&mHeartbeatTimer, &QTimer::timeout, this, &LeapMotionController::Heartbeat);

    // The loopback address itself: a host name could resolve to another machine.
    QUrl url;
    url.setScheme("ws");
    url.setHost("127.0.0.1");
    url.setPort(mPort);
    url.setPath("/v2.json");
    mSocket->open(url);
}

void LeapMotionController::Disconnect()
{
    mSocket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    mHeartbeatTimer.stop();
    disconnect(&mHeartbeatTimer, nullptr, this, nullptr);
    disconnect(mSocket, nullptr, this, nullptr);
}

void LeapMotionController::OnConnected()
{
    mSocket->sendTextMessage(QStringLiteral("{\"enableGestures\": true}"));
    mHeartbeatTimer.start();
}

void LeapMotionController::OnDisconnected()
{
    mHeartbeatTimer.stop();
}

void LeapMotionController::Heartbeat()
{
    mSocket->sendTextMessage(QStringLiteral("{\"heartbeat\": true}"));
}

void LeapMotionController::OnMessage(QString const& message)
{
    // The socket is inside its own signal until this returns; the pressed
    // button may close the window that owns this controller meanwhile.
    QPointer<LeapMotionController> const self(this);
    mInMessage = true;
    ScopedGuard const delivered([self] {
        if (self)
            self->mInMessage = false;
    });
    if (!mFrame.Decode(message))
        return;

    // A frame without a usable interaction box places nothing: the cursor
    // stays, and the hand presses nowhere.
    bool placed = false;
    if (!mFrame.pointables.empty()) {
        std::optional<Leap::Vector> const normal =
            mFrame.NormalizePoint(mFrame.pointables[mFrame.frontmostPointable].stabilizedTipPosition);
        if (normal) {
            SimulateMouseMove(*normal);
            placed = true;
        }
    }

    if (mTwoFingerMode == 1) {
        if (mFrame.pointables.size() >= 2) {
            if (placed)
                SimulateMousePress(EventOrigin::Leap);
        } else if (mPressed && QGuiApplication::keyboardModifiers() != Qt::ShiftModifier) {
            // Shift alone held keeps the press when the fingers leave.
            SimulateMouseRelease(EventOrigin::Leap);
        }
        if (!self)
            return;
    }

    emit FrameReceived(mFrame);
}

void LeapMotionController::SimulateMouseMove(Leap::Vector position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
        return;
    QScreen* screen = mParent ? mParent->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect const area = screen->geometry();
    SimulateMouseMove(area.x() + screen_offset(position.x, area.width()),
                      area.y() + screen_offset(position.y, area.height()));
}

void LeapMotionController::SimulateMouseMove(int x, int y)
{
    QCursor::setPos(x, y);
}

void LeapMotionController::SimulateMousePress(EventOrigin::Enum origin)
{
    if (mPressed)
        return;
    QPoint const position = QCursor::pos();
    QWidget* const target = press_target_at(position);
    mPressTarget = target;
    if (!target)
        return;
    // The state is set before delivery: the receiver may delete this controller.
    mPressed = true;
    mPressOrigin = origin;
    QMouseEvent event(QEvent::MouseButtonPress, target->mapFromGlobal(position), position, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void LeapMotionController::SimulateMouseRelease(EventOrigin::Enum origin)
{
    if (!mPressed || origin != mPressOrigin)
        return;
    QWidget* const target = mPressTarget.data();
    // The pressed widget is gone: the press ends with it, and no other widget
    // gets a release it never saw pressed.
    if (!target) {
        mPressed = false;
        return;
    }
    QPoint const position = QCursor::pos();
    mPressed = false;
    mPressTarget = nullptr;
    QMouseEvent event(QEvent::MouseButtonRelease, target->mapFromGlobal(position), position, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

bool LeapMotionController::KeyHookApplies(QKeyEvent* event) const
{
    return mEnabled && mTwoFingerMode == 0 && event->key() == Qt::Key_Shift && !mFrame.pointables.empty()
           && !event->isAutoRepeat() && !(QGuiApplication::mouseButtons() & Qt::LeftButton);
}

bool LeapMotionController::HandleKeyPress(QKeyEvent* event)
{
    if (!KeyHookApplies(event))
        return false;
    SimulateMousePress(EventOrigin::Keyboard);
    return true;
}

bool LeapMotionController::HandleKeyRelease(QKeyEvent* event)
{
    if (!KeyHookApplies(event))
        return false;
    SimulateMouseRelease(EventOrigin::Keyboard);
    return true;
}
