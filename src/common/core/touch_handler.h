#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>

class QEvent;
class QTouchDevice;
class QTouchEvent;

// Tells one-finger strokes from multi-finger gestures in a widget's touch
// events. A touch commits to a single-finger stroke once it has lasted 250 ms
// without a second finger, once its first finger moved more than 200 pixels,
// or when it ends; a second finger before that turns it into a multi-finger
// touch. The owner installs the callbacks and feeds the widget's events.
// GUI thread.
class TouchHandler : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(QTouchEvent*)>;

    static constexpr int COMMIT_MS = 250;
    static constexpr int END_MS = 100;
    static constexpr double COMMIT_DISTANCE = 200.0;

    explicit TouchHandler(QObject* parent = nullptr);

    // True when it handled the event as a touch event (and accepted it).
    bool ProcessEvent(QEvent* event);
    // The owner's mouse release: during a touch it is remembered; after the
    // touch ended the state is cleared at once.
    void OnMouseRelease();
    // Forgets the device and the touch and gesture state.
    void Reset();

    bool IsActive() const { return mActive; }
    bool IsCommitted() const { return mCommitted; }
    bool IsMultiFinger() const { return mMultiFinger; }
    bool IsEnded() const { return mEnded; }
    QTouchDevice const* GetDevice() const { return mpDevice; }

    Callback mOnBegin;
    Callback mOnUpdate;
    Callback mOnEnd;
    // A second finger arrived before the stroke was committed.
    Callback mOnMultiFinger;

private:
    void Clear();

    QTimer mCommitTimer;
    QTimer mEndTimer;
    QPointF mStart;
    QTouchDevice const* mpDevice = nullptr;
    bool mActive = false;
    bool mCommitted = false;
    bool mMultiFinger = false;
    bool mEnded = false;
    bool mMouseReleased = false;
};
