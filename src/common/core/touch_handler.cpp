#include "common/core/touch_handler.h"

#include <QLineF>
#include <QTouchEvent>

TouchHandler::TouchHandler(QObject* parent) : QObject(parent)
{
    mCommitTimer.setSingleShot(true);
    mCommitTimer.setInterval(COMMIT_MS);
    connect(&mCommitTimer, &QTimer::timeout, this, [this] {
        if (!mMultiFinger)
            mCommitted = true;
    });
    mEndTimer.setSingleShot(true);
    mEndTimer.setInterval(END_MS);
    connect(&mEndTimer, &QTimer::timeout, this, [this] { Clear(); });
}

void TouchHandler::Clear()
{
    mActive = false;
    mMultiFinger = false;
}

bool TouchHandler::ProcessEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin: {
        auto* touch = static_cast<QTouchEvent*>(event);
        mEndTimer.stop();
        mCommitted = false;
        mEnded = false;
        mMouseReleased = false;
        mMultiFinger = false;
        mpDevice = touch->device();
        mStart = touch->touchPoints().isEmpty() ? QPointF() : touch->touchPoints().first().pos();
        if (mOnBegin)
            mOnBegin(touch);
        mCommitTimer.start();
        mActive = true;
        event->accept();
        return true;
    }
    case QEvent::TouchUpdate: {
        auto* touch = static_cast<QTouchEvent*>(event);
        if (!mActive || mMultiFinger)
            return false;
        QList<QTouchEvent::TouchPoint> const& points = touch->touchPoints();
        if (points.size() > 1 && !mCommitted) {
            mMultiFinger = true;
            mCommitTimer.stop();
            if (mOnMultiFinger)
                mOnMultiFinger(touch);
        } else {
            if (!points.isEmpty() && QLineF(mStart, points.first().pos()).length() > COMMIT_DISTANCE)
                mCommitted = true;
            if (mOnUpdate)
                mOnUpdate(touch);
        }
        event->accept();
        return true;
    }
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        mEnded = true;
        mCommitTimer.stop();
        if (mMultiFinger) {
            mMultiFinger = false;
        } else {
            mCommitted = true;
            if (mOnEnd)
                mOnEnd(touch);
        }
        if (mMouseReleased)
            Clear();
        else
            mEndTimer.start();
        event->accept();
        return true;
    }
    case QEvent::TouchCancel:
        mCommitTimer.stop();
        mEndTimer.stop();
        mEnded = true;
        Clear();
        event->accept();
        return true;
    default:
        return false;
    }
}

void TouchHandler::OnMouseRelease()
{
    if (mEnded) {
        mEndTimer.stop();
        Clear();
    } else if (mActive) {
        mMouseReleased = true;
    }
}

void TouchHandler::Reset()
{
    mCommitTimer.stop();
    mEndTimer.stop();
    mpDevice = nullptr;
    Clear();
}
