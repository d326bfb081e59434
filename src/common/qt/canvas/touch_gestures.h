#pragma once

#include <QElapsedTimer>
#include <QGesture>
#include <QGestureRecognizer>
#include <QLineF>
#include <QPoint>
#include <QPointF>

// Two fingers on the screen as a start line and a current line, each through
// the two fingers' positions smoothed over their last samples. The view
// derives pan, zoom and rotation from the two lines.
class TwoFingerTransformGesture : public QGesture
{
    Q_OBJECT

public:
    static constexpr int kRingSize = 16;

    explicit TwoFingerTransformGesture(QObject* parent = nullptr);

    void ClearRings();
    void ClearLines();
    // Adds a position to the finger's ring (finger 0 or 1).
    void Record(int finger, QPointF position);
    // The mean of the finger's valid samples.
    QPointF Smoothed(int finger) const;

    QLineF mStartLine;
    QLineF mCurrentLine;
    QLineF mPreviousLine;
    // True until the start line is taken, and again once the fingers lift.
    bool mFinished = true;
    // True once an update has been reported.
    bool mStarted = false;
    QPointF mSamples[2][kRingSize];
    int mSampleCount[2] = {0, 0};
    int mSampleIndex[2] = {0, 0};
    // Only the first mWindow slots of each ring are used.
    int mWindow = 12;
};

class TwoFingerTransformGestureRecognizer : public QGestureRecognizer
{
public:
    QGesture* create(QObject* target) override;
    Result recognize(QGesture* gesture, QObject* watched, QEvent* event) override;
    void reset(QGesture* gesture) override;
};

// A three-finger swipe with its horizontal and vertical direction
// (QSwipeGesture's numbering), angle and speed.
class SwipeGesture : public QGesture
{
    Q_OBJECT

public:
    enum SwipeState : int
    {
        NO_GESTURE = 0,
        STARTED = 1,
        THREE_POINTS_REACHED = 2,
    };

    explicit SwipeGesture(QObject* parent = nullptr);

    // Directions, angle, positions, state and speed back to zero.
    void Clear();

    int mHorizontalDirection = 0; // 0 none, 1 left, 2 right
    int mVerticalDirection = 0;   // 0 none, 3 up, 4 down
    double mSwipeAngle = 0;
    QPoint mLastPositions[3];
    int mSwipeState = NO_GESTURE;
    double mVelocity = 0;
    QElapsedTimer mTimer;
};

class SwipeGestureRecognizer : public QGestureRecognizer
{
public:
    QGesture* create(QObject* target) override;
    Result recognize(QGesture* gesture, QObject* watched, QEvent* event) override;
    void reset(QGesture* gesture) override;
};

// The gesture types Qt returned at registration, 0 until registered. Widgets
// that want the gesture grab its type.
Qt::GestureType two_finger_transform_gesture_type();
Qt::GestureType swipe_gesture_type();

// Registers the recogniser (Qt takes it) and stores its type.
Qt::GestureType register_two_finger_transform_gesture();
Qt::GestureType register_swipe_gesture();
