#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "input/leap_frame.h"

class QKeyEvent;
class QWebSocket;
class QWidget;

// Where a simulated press or release comes from.
namespace EventOrigin {
enum Enum { Leap = 0, Keyboard = 1 };
}

// Steers the system pointer from a hand-tracking service on this machine:
// every frame moves the cursor to the frontmost pointable, and a press of
// the left button comes either from the hand (two or more pointables, in
// two-finger mode) or from the Shift key. Presses go only to widgets of the
// application's active window. Everything runs on the GUI thread; the parent
// widget's screen sets the range of the cursor.
class LeapMotionController : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 6437;
    static constexpr int kHeartbeatMilliseconds = 1000;

    // Reads the settings, and so connects when they enable the device.
    explicit LeapMotionController(QWidget* parent, quint16 port = kDefaultPort);
    ~LeapMotionController() override;

    // Group "leap": "enabled" opens or closes the connection when it
    // changes; "mouse_press" "1" is two-finger mode, else Shift presses.
    void LoadSettings();

    // Shift as the button when two-finger mode is off; true when used.
    bool HandleKeyPress(QKeyEvent* event);
    bool HandleKeyRelease(QKeyEvent* event);

signals:
    void FrameReceived(Leap::Frame frame);

public slots:
    void SimulateMousePress(EventOrigin::Enum origin);
    void SimulateMouseRelease(EventOrigin::Enum origin);
    void SimulateMouseMove(int x, int y);
    // x and y from 0 to 1 over the screen (clamped); z is not used.
    void SimulateMouseMove(Leap::Vector position);

private slots:
    void OnConnected();
    void OnDisconnected();
    void Heartbeat();
    void OnMessage(QString const& message);

private:
    void Connect();
    void Disconnect();
    bool KeyHookApplies(QKeyEvent* event) const;

    QWidget* mParent;
    QWebSocket* mSocket;
    QTimer mHeartbeatTimer;
    quint16 mPort;
    bool mPressed = false;
    // Guarded: a press on a button may close and delete its window.
    QPointer<QWidget> mPressTarget;
    Leap::Frame mFrame;
    EventOrigin::Enum mPressOrigin = EventOrigin::Leap;
    int mTwoFingerMode = 0;
    bool mEnabled = false;
    // A message of the socket is being handled.
    bool mInMessage = false;
};
