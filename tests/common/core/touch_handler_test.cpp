#include <gtest/gtest.h>

#include <QTouchDevice>
#include <QTouchEvent>

#include <string>
#include <vector>

#include "common/core/touch_handler.h"
#include "test_support.h"

namespace {

QTouchEvent::TouchPoint point(int id, QPointF const& position)
{
    QTouchEvent::TouchPoint p(id);
    p.setPos(position);
    p.setStartPos(position);
    return p;
}

// Records which callbacks ran, in order.
struct Recorder
{
    explicit Recorder(TouchHandler& handler)
    {
        handler.mOnBegin = [this](QTouchEvent*) { calls.push_back("begin"); };
        handler.mOnUpdate = [this](QTouchEvent*) { calls.push_back("update"); };
        handler.mOnEnd = [this](QTouchEvent*) { calls.push_back("end"); };
        handler.mOnMultiFinger = [this](QTouchEvent*) { calls.push_back("multi"); };
    }
    std::vector<std::string> calls;
};

class TouchHandlerTest : public ::testing::Test
{
protected:
    bool Send(QEvent::Type type, QList<QTouchEvent::TouchPoint> const& points)
    {
        QTouchEvent event(type, &mDevice, Qt::NoModifier, Qt::TouchPointStates(), points);
        event.ignore();
        bool const handled = mHandler.ProcessEvent(&event);
        EXPECT_EQ(event.isAccepted(), handled);
        return handled;
    }

    QTouchDevice mDevice;
    TouchHandler mHandler;
    Recorder mRecorder{mHandler};
};

} // namespace

TEST_F(TouchHandlerTest, OneFingerStrokeCommitsWhenItMovesFarOrEnds)
{
    EXPECT_TRUE(Send(QEvent::TouchBegin, {point(0, {10, 10})}));
    EXPECT_TRUE(mHandler.IsActive());
    EXPECT_FALSE(mHandler.IsCommitted());
    EXPECT_EQ(mHandler.GetDevice(), &mDevice);
    Send(QEvent::TouchUpdate, {point(0, {150, 10})});
    EXPECT_FALSE(mHandler.IsCommitted());
    Send(QEvent::TouchUpdate, {point(0, {211, 10})});
    EXPECT_TRUE(mHandler.IsCommitted());
    // A second finger after the commit is part of the stroke.
    Send(QEvent::TouchUpdate, {point(0, {220, 10}), point(1, {50, 50})});
    EXPECT_FALSE(mHandler.IsMultiFinger());
    Send(QEvent::TouchEnd, {point(0, {220, 10})});
    EXPECT_TRUE(mHandler.IsEnded());
    EXPECT_EQ(mRecorder.calls, (std::vector<std::string>{"begin", "update", "update", "update", "end"}));
    EXPECT_TRUE(mHandler.IsActive());
    EXPECT_TRUE(process_events_until([&] { return !mHandler.IsActive(); }, 2000));
}

TEST_F(TouchHandlerTest, SecondFingerBeforeTheCommitIsAMultiFingerTouchWithoutEnd)
{
    Send(QEvent::TouchBegin, {point(0, {10, 10})});
    Send(QEvent::TouchUpdate, {point(0, {12, 10}), point(1, {80, 80})});
    EXPECT_TRUE(mHandler.IsMultiFinger());
    // Further updates of the gesture are not the handler's.
    EXPECT_FALSE(Send(QEvent::TouchUpdate, {point(0, {14, 10}), point(1, {90, 80})}));
    Send(QEvent::TouchEnd, {point(0, {14, 10})});
    EXPECT_FALSE(mHandler.IsMultiFinger());
    EXPECT_EQ(mRecorder.calls, (std::vector<std::string>{"begin", "multi"}));
}

TEST_F(TouchHandlerTest, TouchCommitsAfterAQuarterSecondAndAMouseReleaseClearsAtOnce)
{
    Send(QEvent::TouchBegin, {point(0, {10, 10})});
    EXPECT_TRUE(process_events_until([&] { return mHandler.IsCommitted(); }, 2000));
    // Now a second finger no longer makes a gesture.
    Send(QEvent::TouchUpdate, {point(0, {12, 10}), point(1, {80, 80})});
    EXPECT_FALSE(mHandler.IsMultiFinger());

    mHandler.OnMouseRelease(); // during the touch: remembered
    EXPECT_TRUE(mHandler.IsActive());
    Send(QEvent::TouchEnd, {point(0, {12, 10})});
    EXPECT_FALSE(mHandler.IsActive());

    Send(QEvent::TouchBegin, {point(0, {10, 10})});
    Send(QEvent::TouchEnd, {point(0, {10, 10})});
    EXPECT_TRUE(mHandler.IsActive());
    mHandler.OnMouseRelease(); // after the end: cleared at once
    EXPECT_FALSE(mHandler.IsActive());
    mHandler.Reset();
    EXPECT_EQ(mHandler.GetDevice(), nullptr);
}

TEST_F(TouchHandlerTest, OtherEventsAreNotTouches)
{
    QEvent event(QEvent::MouseButtonPress);
    EXPECT_FALSE(mHandler.ProcessEvent(&event));
    EXPECT_FALSE(Send(QEvent::TouchUpdate, {point(0, {10, 10})})); // no touch began
    EXPECT_TRUE(mRecorder.calls.empty());
}
