#include "common/qt/canvas/touch_gestures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGestureEvent>
#include <QTouchDevice>
#include <QTouchEvent>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

QTouchDevice* touch_screen()
{
    static QTouchDevice* device = [] {
        auto* d = new QTouchDevice;
        d->setType(QTouchDevice::TouchScreen);
        return d;
    }();
    return device;
}

struct Finger
{
    QPointF position;
    QPointF start;
    Qt::TouchPointState state = Qt::TouchPointMoved;
};

QTouchEvent touch(QEvent::Type type, std::vector<Finger> const& fingers)
{
    QList<QTouchEvent::TouchPoint> points;
    Qt::TouchPointStates states;
    int id = 0;
    for (Finger const& f : fingers) {
        QTouchEvent::TouchPoint p(id++);
        p.setPos(f.position);
        p.setScreenPos(f.position);
        p.setStartScreenPos(f.start);
        p.setStartPos(f.start);
        p.setState(f.state);
        states |= f.state;
        points.append(p);
    }
    return QTouchEvent(type, touch_screen(), Qt::NoModifier, states, points);
}

// The recogniser's results, compared as numbers.
using R = QGestureRecognizer;

struct TwoFinger
{
    TwoFingerTransformGestureRecognizer recognizer;
    QWidget widget;
    std::unique_ptr<TwoFingerTransformGesture> gesture{
        static_cast<TwoFingerTransformGesture*>(recognizer.create(&widget))};

    int Send(QEvent::Type type, std::vector<Finger> const& fingers = {})
    {
        QTouchEvent event = touch(type, fingers);
        return int(recognizer.recognize(gesture.get(), &widget, &event));
    }
};

std::vector<Finger> two(QPointF a, QPointF b)
{
    return {{a, a}, {b, b}};
}

TEST(TwoFingerTransformGesture, CreateMakesTheWidgetAcceptTouch)
{
    TwoFinger t;
    EXPECT_TRUE(t.widget.testAttribute(Qt::WA_AcceptTouchEvents));
    EXPECT_TRUE(t.gesture->mFinished);
    EXPECT_FALSE(t.gesture->mStarted);
    EXPECT_EQ(t.gesture->mWindow, 12);
}

TEST(TwoFingerTransformGesture, StateTable)
{
    struct Step
    {
        QEvent::Type type;
        std::vector<Finger> fingers;
        int result;
        bool finished;
        bool started;
    };
    struct Case
    {
        char const* name;
        std::vector<Step> steps;
    };
    QPointF const a(10, 10), b(110, 10), c(50, 200);
    std::vector<Case> const cases = {
        {"one finger cancels",
         {{QEvent::TouchBegin, {{a, a}}, R::MayBeGesture, true, false},
          {QEvent::TouchUpdate, {{a, a}}, R::CancelGesture, true, false}}},
        {"two fingers: start line, then trigger",
         {{QEvent::TouchBegin, two(a, b), R::MayBeGesture, true, false},
          {QEvent::TouchUpdate, two(a, b), R::MayBeGesture, false, false},
          {QEvent::TouchUpdate, two(a + QPointF(0, 20), b), R::TriggerGesture, false, true},
          {QEvent::TouchEnd, two(a, b), R::CancelGesture, true, false}}},
        {"a third finger after the start goes on with the first two",
         {{QEvent::TouchBegin, two(a, b), R::MayBeGesture, true, false},
          {QEvent::TouchUpdate, two(a, b), R::MayBeGesture, false, false},
          {QEvent::TouchUpdate, two(a, b), R::TriggerGesture, false, true},
          {QEvent::TouchUpdate, {{a, a}, {b, b}, {c, c}}, R::TriggerGesture, false, true}}},
        {"a third finger before the start clears",
         {{QEvent::TouchBegin, two(a, b), R::MayBeGesture, true, false},
          {QEvent::TouchUpdate, two(a, b), R::MayBeGesture, false, false},
          {QEvent::TouchUpdate, {{a, a}, {b, b}, {c, c}}, R::MayBeGesture, true, false},
          {QEvent::TouchUpdate, two(a, b), R::MayBeGesture, false, false}}},
        {"other events are ignored", {{QEvent::MouseMove, {}, R::Ignore, true, false}}},
    };
    for (Case const& tc : cases) {
        TwoFinger t;
        int i = 0;
        for (Step const& s : tc.steps) {
            EXPECT_EQ(t.Send(s.type, s.fingers), s.result) << tc.name << " step " << i;
            EXPECT_EQ(t.gesture->mFinished, s.finished) << tc.name << " step " << i;
            EXPECT_EQ(t.gesture->mStarted, s.started) << tc.name << " step " << i;
            ++i;
        }
    }
}

TEST(TwoFingerTransformGesture, LinesAreSmoothedOverTheLastSamples)
{
    TwoFinger t;
    t.Send(QEvent::TouchBegin, two({0, 0}, {100, 0}));
    t.Send(QEvent::TouchUpdate, two({0, 0}, {100, 0}));
    EXPECT_EQ(t.gesture->mStartLine, QLineF(0, 0, 100, 0)) << "one sample per finger";
    EXPECT_EQ(t.Send(QEvent::TouchUpdate, two({0, 20}, {100, 40})), R::TriggerGesture);
    EXPECT_EQ(t.gesture->mCurrentLine, QLineF(0, 10, 100, 20)) << "the mean of two samples";
    EXPECT_EQ(t.gesture->mPreviousLine, QLineF(0, 0, 100, 0)) << "the start line before any current line";
    t.Send(QEvent::TouchUpdate, two({0, 40}, {100, 80}));
    EXPECT_EQ(t.gesture->mPreviousLine, QLineF(0, 10, 100, 20));
    EXPECT_EQ(t.gesture->mCurrentLine, QLineF(0, 20, 100, 40));

    // Twenty more samples at one place: only the last twelve count.
    for (int i = 0; i < 20; ++i)
        t.Send(QEvent::TouchUpdate, two({30, 30}, {60, 60}));
    EXPECT_EQ(t.gesture->mSampleCount[0], 12);
    EXPECT_EQ(t.gesture->mCurrentLine, QLineF(30, 30, 60, 60));
}

// Qt's gesture manager sets the gesture's state; a widget that grabs the
// gesture sees the start, updates and, at the end, a finished gesture.
class GestureWidget : public QWidget
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Gesture) {
            auto* const ge = static_cast<QGestureEvent*>(e);
            if (QGesture* g = ge->gesture(two_finger_transform_gesture_type())) {
                auto* const t = static_cast<TwoFingerTransformGesture*>(g);
                mStates.push_back(g->state());
                mFinished.push_back(t->mFinished);
            }
            ge->accept();
            return true;
        }
        return QWidget::event(e);
    }

    std::vector<Qt::GestureState> mStates;
    std::vector<bool> mFinished;
};

TEST(TwoFingerTransformGesture, TheEndOfAStartedGestureFinishesIt)
{
    if (two_finger_transform_gesture_type() == 0)
        register_two_finger_transform_gesture();
    GestureWidget widget;
    widget.resize(300, 300);
    widget.grabGesture(two_finger_transform_gesture_type());
    widget.show();
    QPointF const a(10, 10), b(110, 10);
    std::vector<std::pair<QEvent::Type, std::vector<Finger>>> const events = {
        {QEvent::TouchBegin, {{a, a, Qt::TouchPointPressed}, {b, b, Qt::TouchPointPressed}}},
        {QEvent::TouchUpdate, two(a, b)},
        {QEvent::TouchUpdate, two(a + QPointF(5, 0), b)},
        {QEvent::TouchUpdate, two(a + QPointF(9, 0), b)},
        {QEvent::TouchEnd, {{a, a, Qt::TouchPointReleased}, {b, b, Qt::TouchPointReleased}}},
    };
    for (auto const& [type, fingers] : events) {
        QTouchEvent event = touch(type, fingers);
        QApplication::sendEvent(&widget, &event);
    }
    ASSERT_GE(widget.mStates.size(), 2u);
    EXPECT_EQ(widget.mStates.front(), Qt::GestureStarted);
    EXPECT_EQ(widget.mStates.back(), Qt::GestureFinished);
    EXPECT_TRUE(widget.mFinished.back()) << "the view commits the gesture";
}

struct Swipe
{
    SwipeGestureRecognizer recognizer;
    QWidget widget;
    std::unique_ptr<SwipeGesture> gesture{static_cast<SwipeGesture*>(recognizer.create(&widget))};

    int Send(QEvent::Type type, std::vector<Finger> const& fingers = {})
    {
        QTouchEvent event = touch(type, fingers);
        return int(recognizer.recognize(gesture.get(), &widget, &event));
    }
};

// Three fingers moved by (dx, dy) from their starts.
std::vector<Finger> three(double dx, double dy)
{
    std::vector<Finger> f;
    for (QPointF s : {QPointF(100, 100), QPointF(150, 100), QPointF(200, 100)})
        f.push_back({s + QPointF(dx, dy), s});
    return f;
}

TEST(SwipeGesture, TwoFingersMovingFarAreNoSwipe)
{
    for (double move : {10.0, 20.0}) {
        Swipe s;
        s.Send(QEvent::TouchBegin, {});
        std::vector<Finger> const fingers = {{{100 + move, 100}, {100, 100}}, {{150 + move, 100}, {150, 100}}};
        // The summed displacement is 2 * move against a threshold of 30.
        EXPECT_EQ(s.Send(QEvent::TouchUpdate, fingers), int(move * 2 > 30 ? R::CancelGesture : R::MayBeGesture)) << move;
        EXPECT_EQ(s.gesture->mSwipeState, move * 2 > 30 ? 0 : 1);
    }
}

TEST(SwipeGesture, DirectionsAndReversals)
{
    struct Case
    {
        char const* name;
        double dx2, dy2; // the second move, from the first one's end
        int second;
    };
    for (Case c : {Case{"on to the right", 60, 0, R::TriggerGesture}, Case{"back to the left", -120, 0, R::CancelGesture},
                   Case{"up with a small jitter left", -15, -50, R::TriggerGesture},
                   Case{"up with a jitter of 16 left", -16, -50, R::CancelGesture}}) {
        Swipe s;
        s.Send(QEvent::TouchBegin, {});
        EXPECT_EQ(s.Send(QEvent::TouchUpdate, three(5, 0)), R::MayBeGesture) << "below the threshold";
        EXPECT_EQ(s.gesture->mSwipeState, SwipeGesture::THREE_POINTS_REACHED);
        EXPECT_EQ(s.Send(QEvent::TouchUpdate, three(60, 0)), R::TriggerGesture) << c.name;
        EXPECT_EQ(s.gesture->mHorizontalDirection, 2);
        EXPECT_EQ(s.gesture->mVerticalDirection, 3);
        EXPECT_EQ(s.Send(QEvent::TouchUpdate, three(60 + c.dx2, c.dy2)), c.second) << c.name;
        EXPECT_EQ(s.gesture->mHorizontalDirection, 2) << "never overwritten";
    }
}

TEST(SwipeGesture, FourFingersAndALateFingerCancel)
{
    Swipe s;
    s.Send(QEvent::TouchBegin, {});
    std::vector<Finger> four = three(0, 0);
    four.push_back({{250, 100}, {250, 100}});
    EXPECT_EQ(s.Send(QEvent::TouchUpdate, four), R::CancelGesture);

    Swipe late;
    late.Send(QEvent::TouchBegin, {});
    late.Send(QEvent::TouchUpdate, three(5, 0));
    std::vector<Finger> pressed = {{{100, 100}, {100, 100}, Qt::TouchPointPressed}};
    EXPECT_EQ(late.Send(QEvent::TouchUpdate, pressed), R::CancelGesture);
    std::vector<Finger> moved = {{{100, 100}, {100, 100}}};
    EXPECT_EQ(late.Send(QEvent::TouchUpdate, moved), R::Ignore);

    late.recognizer.reset(late.gesture.get());
    EXPECT_EQ(late.gesture->mSwipeState, 0);
    EXPECT_FALSE(late.gesture->mTimer.isValid());
}

} // namespace
