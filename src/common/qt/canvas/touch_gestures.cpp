#include "common/qt/canvas/touch_gestures.h"

#include "common/core/dpi_manager.h"

#include <QTouchEvent>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {

std::atomic<int> gTwoFingerTransformType{0};
std::atomic<int> gSwipeType{0};

QGestureRecognizer::Result finish_or_cancel(QGesture const* gesture)
{
    return gesture->state() != Qt::NoGesture ? QGestureRecognizer::FinishGesture : QGestureRecognizer::CancelGesture;
}

void accept_touch(QObject* target)
{
    if (target && target->isWidgetType())
        static_cast<QWidget*>(target)->setAttribute(Qt::WA_AcceptTouchEvents);
}

} // namespace

// ---- two-finger transform --------------------------------------------------

TwoFingerTransformGesture::TwoFingerTransformGesture(QObject* parent)
    : QGesture(parent)
{
}

void TwoFingerTransformGesture::ClearRings()
{
    for (int f = 0; f < 2; ++f) {
        mSampleCount[f] = 0;
        mSampleIndex[f] = 0;
    }
}

void TwoFingerTransformGesture::ClearLines()
{
    mStartLine = QLineF();
    mCurrentLine = QLineF();
    mPreviousLine = QLineF();
}

void TwoFingerTransformGesture::Record(int finger, QPointF position)
{
    int const window = std::max(1, std::min(mWindow, kRingSize));
    mSamples[finger][mSampleIndex[finger]] = position;
    mSampleIndex[finger] = (mSampleIndex[finger] + 1) % window;
    if (mSampleCount[finger] < window)
        ++mSampleCount[finger];
}

QPointF TwoFingerTransformGesture::Smoothed(int finger) const
{
    int const n = mSampleCount[finger];
    if (n == 0)
        return QPointF();
    double x = 0;
    double y = 0;
    for (int i = 0; i < n; ++i) {
        x += mSamples[finger][i].x();
        y += mSamples[finger][i].y();
    }
    return QPointF(x / n, y / n);
}

QGesture* TwoFingerTransformGestureRecognizer::create(QObject* target)
{
    accept_touch(target);
    return new TwoFingerTransformGesture;
}

QGestureRecognizer::Result TwoFingerTransformGestureRecognizer::recognize(QGesture* state, QObject* watched,
                                                                           QEvent* event)
{
    auto* const g = static_cast<TwoFingerTransformGesture*>(state);
    switch (event->type()) {
    case QEvent::TouchBegin:
        g->mFinished = true;
        g->ClearRings();
        g->ClearLines();
        return MayBeGesture;
    case QEvent::TouchEnd:
        g->mFinished = true;
        g->mStarted = false;
        g->ClearRings();
        return finish_or_cancel(g);
    case QEvent::TouchUpdate:
        break;
    default:
        return Ignore;
    }

    auto const* const touch = static_cast<QTouchEvent const*>(event);
    QList<QTouchEvent::TouchPoint> const& points = touch->touchPoints();
    int const n = points.size();
    // With more than two fingers a started gesture goes on with the first two.
    if (n != 2 && (n < 2 || !g->mStarted)) {
        g->mFinished = true;
        g->ClearRings();
        g->mStarted = false;
        g->ClearLines();
        return n == 1 ? CancelGesture : MayBeGesture;
    }
    g->Record(0, points[0].pos());
    g->Record(1, points[1].pos());
    QLineF const smoothed(g->Smoothed(0), g->Smoothed(1));
    if (g->mFinished) {
        g->mStartLine = smoothed;
        g->mFinished = false;
        return MayBeGesture;
    }
    g->mPreviousLine = g->mCurrentLine.isNull() ? g->mStartLine : g->mCurrentLine;
    g->mCurrentLine = smoothed;
    g->mStarted = true;
    return TriggerGesture;
}

void TwoFingerTransformGestureRecognizer::reset(QGesture* gesture)
{
    QGestureRecognizer::reset(gesture);
}

// ---- three-finger swipe ------------------------------------------------------

SwipeGesture::SwipeGesture(QObject* parent)
    : QGesture(parent)
{
}

void SwipeGesture::Clear()
{
    mHorizontalDirection = 0;
    mVerticalDirection = 0;
    mSwipeAngle = 0;
    for (QPoint& p : mLastPositions)
        p = QPoint();
    mSwipeState = NO_GESTURE;
    mVelocity = 0;
    mTimer.invalidate();
}

QGesture* SwipeGestureRecognizer::create(QObject* target)
{
    accept_touch(target);
    return new SwipeGesture;
}

QGestureRecognizer::Result SwipeGestureRecognizer::recognize(QGesture* state, QObject* watched, QEvent* event)
{
    auto* const g = static_cast<SwipeGesture*>(state);
    switch (event->type()) {
    case QEvent::TouchBegin:
        g->mVelocity = 1.0;
        g->mTimer.start();
        g->mSwipeState = SwipeGesture::STARTED;
        return MayBeGesture;
    case QEvent::TouchEnd:
        return finish_or_cancel(g);
    case QEvent::TouchUpdate:
        break;
    default:
        return Ignore;
    }
    if (g->mSwipeState == SwipeGesture::NO_GESTURE)
        return CancelGesture;

    // The distance that tells a swipe from a two-finger pan or pinch.
    int const threshold = std::max(1, int(std::lround(float(DpiManager::GetInstance().GetCurrentDpi()) * 30.0f / 72.0f)));
    auto const* const touch = static_cast<QTouchEvent const*>(event);
    QList<QTouchEvent::TouchPoint> const& points = touch->touchPoints();
    int const n = points.size();

    if (n == 2 && g->mSwipeState != SwipeGesture::THREE_POINTS_REACHED) {
        QPointF sum;
        for (QTouchEvent::TouchPoint const& p : points)
            sum += p.screenPos() - p.startScreenPos();
        float const d = float(std::hypot(float(sum.x()), float(sum.y())));
        if (float(threshold) < d) {
            g->mSwipeState = SwipeGesture::NO_GESTURE;
            return CancelGesture;
        }
        return MayBeGesture;
    }

    if (n == 3) {
        g->mSwipeState = SwipeGesture::THREE_POINTS_REACHED;
        QPointF moved;
        for (QTouchEvent::TouchPoint const& p : points)
            moved += p.screenPos() - p.startScreenPos();
        int const mx = int(moved.x());
        int const my = int(moved.y());
        if (std::hypot(double(mx), double(my)) < double(threshold))
            return MayBeGesture;

        if (g->mLastPositions[0].isNull())
            for (int i = 0; i < 3; ++i)
                g->mLastPositions[i] = points[i].startScreenPos().toPoint();
        QPointF current;
        QPointF last;
        for (int i = 0; i < 3; ++i) {
            current += points[i].screenPos();
            last += g->mLastPositions[i];
        }
        int const xDistance = int((current.x() - last.x()) / 3);
        int const yDistance = int((current.y() - last.y()) / 3);
        int const distance = std::abs(xDistance) >= std::abs(yDistance) ? xDistance : yDistance;
        qint64 elapsed = 0;
        if (g->mTimer.isValid())
            elapsed = g->mTimer.restart();
        else
            g->mTimer.start();
        if (elapsed == 0)
            elapsed = 1;
        g->mVelocity = 0.9 * g->mVelocity + double(distance) / double(elapsed);
        g->mSwipeAngle = QLineF(points[0].startScreenPos(), points[0].screenPos()).angle();

        if (std::abs(xDistance) <= 40 && std::abs(yDistance) <= 40)
            return g->state() != Qt::NoGesture ? TriggerGesture : MayBeGesture;

        for (int i = 0; i < 3; ++i)
            g->mLastPositions[i] = points[i].screenPos().toPoint();
        int const horizontal = xDistance > 0 ? 2 : 1;
        int const vertical = yDistance > 0 ? 4 : 3;
        // Stored directions are never overwritten.
        if (g->mVerticalDirection == 0) {
            g->mVerticalDirection = vertical;
            if (g->mHorizontalDirection == 0) {
                g->mHorizontalDirection = horizontal;
                return TriggerGesture;
            }
            return horizontal == g->mHorizontalDirection || std::abs(xDistance) < 16 ? TriggerGesture
                                                                                     : CancelGesture;
        }
        if (g->mHorizontalDirection == 0) {
            g->mHorizontalDirection = horizontal;
            if (vertical == g->mVerticalDirection)
                return TriggerGesture;
        }
        bool const verticalKept = vertical == g->mVerticalDirection || std::abs(yDistance) < 16;
        bool const horizontalKept = horizontal == g->mHorizontalDirection || std::abs(xDistance) < 16;
        return verticalKept && horizontalKept ? TriggerGesture : CancelGesture;
    }

    if (n > 3)
        return CancelGesture;

    if (g->mSwipeState == SwipeGesture::THREE_POINTS_REACHED) {
        // A finger put down again after three were reached ends the swipe.
        if (touch->touchPointStates() & Qt::TouchPointPressed)
            return CancelGesture;
    }
    return Ignore;
}

void SwipeGestureRecognizer::reset(QGesture* gesture)
{
    static_cast<SwipeGesture*>(gesture)->Clear();
    QGestureRecognizer::reset(gesture);
}

// ---- registration ----------------------------------------------------------------

Qt::GestureType two_finger_transform_gesture_type()
{
    return Qt::GestureType(gTwoFingerTransformType.load());
}

Qt::GestureType swipe_gesture_type()
{
    return Qt::GestureType(gSwipeType.load());
}

Qt::GestureType register_two_finger_transform_gesture()
{
    Qt::GestureType const type = QGestureRecognizer::registerRecognizer(new TwoFingerTransformGestureRecognizer);
    gTwoFingerTransformType = int(type);
    return type;
}

Qt::GestureType register_swipe_gesture()
{
    Qt::GestureType const type = QGestureRecognizer::registerRecognizer(new SwipeGestureRecognizer);
    gSwipeType = int(type);
    return type;
}
