#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTest>
#include <QThread>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/qt/canvas_rig.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/canvas/glwidget.h"
#include "run_on_thread.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

using Record = GLWidget::PointerRecord;

// One mouse event as the window system hands it to the canvas.
struct MouseStep
{
    QEvent::Type type;
    QPoint pos;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
};

MouseStep press(Qt::MouseButton b, int x, int y) { return {QEvent::MouseButtonPress, QPoint(x, y), b, b}; }
MouseStep move(Qt::MouseButtons held, int x, int y) { return {QEvent::MouseMove, QPoint(x, y), Qt::NoButton, held}; }
MouseStep release(Qt::MouseButton b, int x, int y) { return {QEvent::MouseButtonRelease, QPoint(x, y), b, Qt::NoButton}; }

std::vector<MouseStep> hover_moves(int count, int x, int y)
{
    std::vector<MouseStep> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(move(Qt::NoButton, x + i + 1, y));
    return steps;
}

void send(QWidget* widget, MouseStep const& s)
{
    QMouseEvent event(s.type, QPointF(s.pos), QPointF(widget->mapToGlobal(s.pos)), s.button, s.buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void send_focus_out(QWidget* widget)
{
    QFocusEvent event(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(widget, &event);
}

void send_pen(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QTabletEvent event(type, at, widget->mapToGlobal(at.toPoint()), QTabletEvent::Stylus, QTabletEvent::Pen, 0.5, 0,
                       0, 0, 0, 0, Qt::NoModifier, 1, button, buttons);
    QApplication::sendEvent(widget, &event);
}

// A mouse event the system made from the pen.
void send_from_pen(QWidget* widget, MouseStep const& s)
{
    QMouseEvent event(s.type, QPointF(s.pos), QPointF(s.pos), QPointF(widget->mapToGlobal(s.pos)), s.button, s.buttons,
                      Qt::NoModifier, Qt::MouseEventSynthesizedBySystem);
    QApplication::sendEvent(widget, &event);
}

QTouchDevice* touch_device()
{
    static QTouchDevice* const device = QTest::createTouchDevice();
    return device;
}

void send_touch(QWidget* widget, QEvent::Type type, Qt::TouchPointState state, QPointF at)
{
    QTouchEvent::TouchPoint point(1);
    point.setState(state);
    point.setPos(at);
    point.setScreenPos(widget->mapToGlobal(at.toPoint()));
    QTouchEvent event(type, touch_device(), Qt::NoModifier, state, {point});
    QApplication::sendEvent(widget, &event);
}

std::vector<int> kinds_of(std::vector<Record> const& records)
{
    std::vector<int> kinds;
    for (Record const& r : records)
        kinds.push_back(int(r.kind));
    return kinds;
}

std::vector<int> stroke_kinds(int trailing)
{
    std::vector<int> kinds = {2, 1, 1, 1, 3};
    kinds.insert(kinds.end(), std::size_t(trailing), 1);
    return kinds;
}

Coord2d<float> to_canvas(Viewport* viewport, QPoint p)
{
    AffineTransformMapper const m = viewport->GetTransforms().inverse;
    return Coord2d<float>(float(m.m11 * p.x() + m.m21 * p.y() + m.dx), float(m.m12 * p.x() + m.m22 * p.y() + m.dy));
}

// A shown canvas with its core set up; it notes every pointer record it
// hands to the painter and counts the stroke signals.
class CanvasInput : public testing::Test
{
protected:
    void SetUp() override
    {
        mWidget = shown_canvas(160, 120);
        mPainter = mWidget->GetPainter();
        ASSERT_TRUE(process_events_until([&] { return mPainter->IsArtworkInitialized(); }, 20000));
        mViewport = mPainter->GetViewport();
        ASSERT_NE(mViewport, nullptr);
        mWidget->mOnPointerRecord = [this](Record const& r) { mRecords.push_back(r); };
        QObject::connect(mWidget.get(), &GLWidget::PaintingStarted, [this] { ++mStarted; });
        QObject::connect(mWidget.get(), &GLWidget::PaintingFinished, [this] { ++mFinished; });
    }

    void Send(std::vector<MouseStep> const& steps)
    {
        for (MouseStep const& s : steps)
            send(mWidget.get(), s);
    }

    // The view changes queued so far applied.
    void SettleView()
    {
        process_events_until([] { return false; }, 30);
        // What the painter and the viewport were handed before now has run.
        run_on_thread(mPainter->thread(), [] {});
        run_on_thread(mViewport->thread(), [] {});
    }

    std::unique_ptr<GLWidget> mWidget;
    PainterAquarelle* mPainter = nullptr;
    Viewport* mViewport = nullptr;
    std::vector<Record> mRecords;
    int mStarted = 0;
    int mFinished = 0;
};

} // namespace

TEST_F(CanvasInput, PointerSequencesHandTheirRecordsToThePainterInOrder)
{
    struct Case
    {
        char const* name;
        std::vector<std::vector<MouseStep>> steps;
        std::vector<int> kinds;
        // The button of the one release record; 0 when none is expected.
        int releaseButton;
        int started;
        int finished;
    };
    Case const cases[] = {
        {"left stroke, then hover moves",
         {{press(Qt::LeftButton, 40, 40), move(Qt::LeftButton, 50, 45), move(Qt::LeftButton, 60, 50),
           move(Qt::LeftButton, 70, 55), release(Qt::LeftButton, 70, 55)},
          hover_moves(25, 70, 55)},
         stroke_kinds(20), 1, 1, 1},
        {"middle press and release",
         {{press(Qt::MiddleButton, 40, 40), move(Qt::MiddleButton, 50, 50), release(Qt::MiddleButton, 50, 50)}},
         {3}, 3, 0, 1},
        {"right drag pans",
         {{press(Qt::RightButton, 40, 40), move(Qt::RightButton, 50, 40), move(Qt::RightButton, 70, 45),
           release(Qt::RightButton, 70, 45)}},
         {}, 0, 0, 0},
        // The button came up outside the window: the next move without it
        // ends the press, and the late release changes nothing.
        {"lost release",
         {{press(Qt::LeftButton, 40, 40), move(Qt::LeftButton, 50, 40), move(Qt::NoButton, 60, 40),
           release(Qt::LeftButton, 60, 40)}},
         {2, 1, 3, 1}, 1, 1, 1},
        {"two buttons at once press nothing",
         {{{QEvent::MouseButtonPress, QPoint(40, 40), Qt::RightButton, Qt::LeftButton | Qt::RightButton},
           move(Qt::LeftButton | Qt::RightButton, 50, 40)}},
         {}, 0, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        mRecords.clear();
        mStarted = mFinished = 0;
        for (auto const& part : c.steps)
            Send(part);
        EXPECT_EQ(kinds_of(mRecords), c.kinds);
        for (Record const& r : mRecords) {
            if (r.kind == EventKind::RELEASE) {
                EXPECT_EQ(r.button, c.releaseButton);
            }
        }
        EXPECT_EQ(mStarted, c.started);
        EXPECT_EQ(mFinished, c.finished);
        EXPECT_FALSE(mWidget->IsMousePressed());
        EXPECT_EQ(mWidget->mMouse.mButtons, Mouse::NO_BUTTON);
        // Hover moves until the stroke has handed over its last trailing move.
        Send(hover_moves(25, 100, 100));
        mRecords.clear();
        Send(hover_moves(5, 120, 100));
        EXPECT_TRUE(mRecords.empty());
        SettleView();
    }
}

TEST_F(CanvasInput, RecordsCarryCanvasPositionsAndReachThePaintersBufferInPostingOrder)
{
    // Nothing consumes the buffer while the painter's timer stands.
    mPainter->StopPeriodicUpdate();
    mViewport->SetScale(2.0f);
    SettleView();
    ASSERT_EQ(mViewport->GetTransforms().forward.sx, 2.0);
    run_on_thread(mPainter->thread(), [this] { mPainter->GetStrokeSession()->GetEventsBuffer().Clear(); });

    Send({press(Qt::LeftButton, 40, 40), move(Qt::LeftButton, 52, 47), move(Qt::LeftButton, 64, 54),
          move(Qt::LeftButton, 76, 61), release(Qt::LeftButton, 76, 61)});
    Send(hover_moves(3, 76, 61));
    ASSERT_EQ(kinds_of(mRecords), stroke_kinds(3));
    QPoint const at[] = {{40, 40}, {52, 47}, {64, 54}, {76, 61}, {76, 61}, {77, 61}, {78, 61}, {79, 61}};
    for (std::size_t i = 0; i < mRecords.size(); ++i) {
        Coord2d<float> const expected = to_canvas(mViewport, at[i]);
        EXPECT_FLOAT_EQ(mRecords[i].position.x, expected.x) << i;
        EXPECT_FLOAT_EQ(mRecords[i].position.y, expected.y) << i;
    }

    // The hand-over runs on the painter thread, in posting order.
    std::vector<int> buffered;
    run_on_thread(mPainter->thread(), [&] {
        EventsBuffer::Event event;
        while (mPainter->GetStrokeSession()->GetEventsBuffer().Pop(event))
            buffered.push_back(event.mType);
    });
    EXPECT_EQ(buffered, kinds_of(mRecords));
}

TEST_F(CanvasInput, ARightDragMovesTheViewByThePointersWayAndPostsNothing)
{
    double const dx = mViewport->GetTransforms().forward.dx;
    double const dy = mViewport->GetTransforms().forward.dy;
    Send({press(Qt::RightButton, 40, 40), move(Qt::RightButton, 50, 40)});
    EXPECT_TRUE(mViewport->mIsMoving);
    Send({move(Qt::RightButton, 70, 45), release(Qt::RightButton, 70, 45)});
    EXPECT_FALSE(mViewport->mIsMoving);
    SettleView();
    EXPECT_DOUBLE_EQ(mViewport->GetTransforms().forward.dx, dx + 30);
    EXPECT_DOUBLE_EQ(mViewport->GetTransforms().forward.dy, dy + 5);
    EXPECT_TRUE(mRecords.empty());
    EXPECT_EQ(mFinished, 0);
}

TEST_F(CanvasInput, FocusLossEndsThePressAndPostsOneRelease)
{
    struct Case
    {
        char const* name;
        std::vector<MouseStep> steps;
        std::vector<int> kinds;
        int releaseButton;
    };
    Case const cases[] = {
        {"during a stroke", {press(Qt::LeftButton, 40, 40), move(Qt::LeftButton, 50, 40)}, {2, 1, 3}, 1},
        // Treated by the painter as a release of no button.
        {"with nothing pressed", {}, {3}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        mRecords.clear();
        mFinished = 0;
        Send(c.steps);
        send_focus_out(mWidget.get());
        EXPECT_EQ(kinds_of(mRecords), c.kinds);
        EXPECT_EQ(mRecords.back().button, c.releaseButton);
        EXPECT_EQ(mFinished, 1);
        EXPECT_FALSE(mWidget->IsMousePressed());
        Send(hover_moves(25, 60, 60));
    }
}

TEST_F(CanvasInput, ATouchBeginningDuringAMouseStrokeEndsTheStrokeAndIsNotTakenAsATouch)
{
    Send({press(Qt::LeftButton, 40, 40), move(Qt::LeftButton, 50, 40)});
    send_touch(mWidget.get(), QEvent::TouchBegin, Qt::TouchPointPressed, QPointF(90, 60));
    EXPECT_EQ(kinds_of(mRecords), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(mRecords.back().button, 1);
    EXPECT_FALSE(mWidget->IsMousePressed());
    EXPECT_EQ(mFinished, 1);
}

TEST_F(CanvasInput, APanEndedByFocusLossLeavesNoMousePressToSwallowTheNextTouch)
{
    Send({press(Qt::RightButton, 40, 40), move(Qt::RightButton, 50, 40)});
    send_focus_out(mWidget.get());
    EXPECT_FALSE(mViewport->mIsMoving);
    EXPECT_FALSE(mWidget->IsMousePressed());
    EXPECT_TRUE(mRecords.empty());

    // The touch reaches the touch handler and starts a stroke of its own.
    send_touch(mWidget.get(), QEvent::TouchBegin, Qt::TouchPointPressed, QPointF(90, 60));
    EXPECT_EQ(kinds_of(mRecords), std::vector<int>{2});
    EXPECT_EQ(mStarted, 1);
    send_touch(mWidget.get(), QEvent::TouchEnd, Qt::TouchPointReleased, QPointF(90, 60));
    EXPECT_EQ(kinds_of(mRecords), (std::vector<int>{2, 3}));
}

TEST_F(CanvasInput, APointerHeldStillInAStrokeGetsExactlyOneMoreSampleAfterATenthOfASecond)
{
    Send({press(Qt::LeftButton, 40, 40), move(Qt::LeftButton, 50, 40)});
    mRecords.clear();
    // Too early: the last move is fresh.
    mWidget->SendStillPointerMove();
    EXPECT_TRUE(mRecords.empty());

    QThread::msleep(120);
    mWidget->SendStillPointerMove();
    mWidget->SendStillPointerMove();
    ASSERT_EQ(kinds_of(mRecords), std::vector<int>{1});
    Coord2d<float> const still = to_canvas(mViewport, QPoint(50, 40));
    EXPECT_FLOAT_EQ(mRecords[0].position.x, still.x);
    EXPECT_FLOAT_EQ(mRecords[0].position.y, still.y);
    QThread::msleep(120);
    mWidget->SendStillPointerMove();
    EXPECT_EQ(mRecords.size(), 1u);

    // A real move re-arms it.
    Send({move(Qt::LeftButton, 55, 40)});
    QThread::msleep(120);
    mWidget->SendStillPointerMove();
    EXPECT_EQ(kinds_of(mRecords), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(mFinished, 0);
}

TEST_F(CanvasInput, AStillPointerAfterTheReleaseMakesUpNoLostRelease)
{
    Send({press(Qt::LeftButton, 40, 40), move(Qt::LeftButton, 50, 40), release(Qt::LeftButton, 50, 40)});
    ASSERT_EQ(mFinished, 1);
    mRecords.clear();
    QThread::msleep(120);
    mWidget->SendStillPointerMove();
    // One more trailing sample where the pointer rests, and no second end.
    EXPECT_EQ(kinds_of(mRecords), std::vector<int>{1});
    EXPECT_EQ(mFinished, 1);
    EXPECT_FALSE(mWidget->IsMousePressed());
}

TEST_F(CanvasInput, WheelStepsAddUpToWholeZoomLevelsAndOnlyAltLetsThemThrough)
{
    struct Step
    {
        int delta;
        Qt::KeyboardModifiers modifiers;
        // Zoom levels above the case's starting scale after this step.
        int levels;
    };
    struct Case
    {
        char const* name;
        std::vector<Step> steps;
    };
    Case const cases[] = {
        {"three trackpad steps make one level", {{40, {}, 0}, {40, {}, 0}, {40, {}, 1}}},
        {"a large step makes three at once", {{360, {}, 3}}},
        // Every case leaves the shared total at 0 for the next.
        {"Ctrl drops the total", {{80, {}, 0}, {40, Qt::ControlModifier, 0}, {40, {}, 0}, {-40, {}, 0}}},
        {"Alt still zooms", {{120, Qt::AltModifier, 1}}},
    };
    std::vector<float> const& levels = mViewport->mZoomLevels;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SettleView();
        float const start = float(mViewport->GetTransforms().forward.sx);
        auto const above = std::upper_bound(levels.begin(), levels.end(), start);
        for (Step const& s : c.steps) {
            QWheelEvent event(QPointF(80, 60), QPointF(mWidget->mapToGlobal(QPoint(80, 60))), QPoint(),
                              QPoint(0, s.delta), Qt::NoButton, s.modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(mWidget.get(), &event);
            SettleView();
            float const expected = s.levels == 0 ? start : *(above + (s.levels - 1));
            // The zoom is applied by the viewport's own thread.
            process_events_until([&] { return float(mViewport->GetTransforms().forward.sx) == expected; }, 5000);
            EXPECT_FLOAT_EQ(float(mViewport->GetTransforms().forward.sx), expected) << s.delta;
        }
    }
}

TEST_F(CanvasInput, InHighPrecisionThePenDrivesTheStrokeWithItsFractionAndEndsAMousePressUnposted)
{
    ASSERT_FALSE(mWidget->UsesSynthesizedMouse());
    Send({press(Qt::LeftButton, 40, 40)});
    send_pen(mWidget.get(), QEvent::TabletPress, QPointF(50.5, 40.25), Qt::LeftButton, Qt::LeftButton);
    // The mouse press ends without a release of its own; the pen's begins.
    EXPECT_EQ(kinds_of(mRecords), (std::vector<int>{2, 2}));
    EXPECT_EQ(mFinished, 1);
    EXPECT_FALSE(mWidget->IsMousePressed());
    EXPECT_TRUE(mWidget->IsTabletDown());

    // What the system makes of the pen is not drawn twice.
    send_from_pen(mWidget.get(), move(Qt::LeftButton, 58, 40));
    EXPECT_EQ(mRecords.size(), 2u);
    send_pen(mWidget.get(), QEvent::TabletMove, QPointF(60.5, 40.25), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(kinds_of(mRecords), (std::vector<int>{2, 2, 1}));
    Coord2d<float> const expected = to_canvas(mViewport, QPoint(0, 0));
    AffineTransformMapper const m = mViewport->GetTransforms().inverse;
    EXPECT_FLOAT_EQ(mRecords[2].position.x, float(m.m11 * 60.5 + m.m21 * 40.25 + m.dx));
    EXPECT_FLOAT_EQ(mRecords[2].position.y, float(m.m12 * 60.5 + m.m22 * 40.25 + m.dy));
    EXPECT_NE(mRecords[2].position.x, expected.x);

    // The records carry the pen's pressure to the brush (they keep the
    // event's values: a copied QTabletEvent would be freed twice).
    EXPECT_TRUE(process_events_until(
        [&] {
            float pressure = 0;
            run_on_thread(mPainter->thread(), [&] {
                if (Brush* const brush = mPainter->GetBrushManager()->mpActiveBrush)
                    pressure = brush->GetPressure();
            });
            return pressure == 0.5f;
        },
        5000));

    send_pen(mWidget.get(), QEvent::TabletRelease, QPointF(60.5, 40.25), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(kinds_of(mRecords), (std::vector<int>{2, 2, 1, 3}));
    EXPECT_EQ(mRecords.back().button, 1);
    EXPECT_FALSE(mWidget->IsTabletDown());
}

TEST_F(CanvasInput, InLowPrecisionThePenBringsOnlyPressureAndNothingWhileTheViewPans)
{
    {
        Settings settings;
        settings.setValue("tablet/high_precision", false);
    }
    mWidget->PreferencesChanged();
    {
        Settings settings;
        settings.remove("tablet/high_precision");
    }
    ASSERT_TRUE(mWidget->UsesSynthesizedMouse());

    send_pen(mWidget.get(), QEvent::TabletPress, QPointF(40.5, 40.5), Qt::LeftButton, Qt::LeftButton);
    send_from_pen(mWidget.get(), press(Qt::LeftButton, 40, 40));
    send_pen(mWidget.get(), QEvent::TabletMove, QPointF(50.5, 40.5), Qt::NoButton, Qt::LeftButton);
    send_from_pen(mWidget.get(), move(Qt::LeftButton, 50, 40));
    send_pen(mWidget.get(), QEvent::TabletRelease, QPointF(50.5, 40.5), Qt::LeftButton, Qt::NoButton);
    send_from_pen(mWidget.get(), release(Qt::LeftButton, 50, 40));
    EXPECT_EQ(kinds_of(mRecords), (std::vector<int>{4, 2, 4, 1, 4, 3}));
    // The stroke takes the whole pixels of the mouse events.
    Coord2d<float> const whole = to_canvas(mViewport, QPoint(50, 40));
    EXPECT_FLOAT_EQ(mRecords[3].position.x, whole.x);
    EXPECT_FALSE(mWidget->IsTabletDown());

    Send(hover_moves(25, 60, 60));
    mRecords.clear();
    Send({press(Qt::RightButton, 40, 40)});
    ASSERT_TRUE(mViewport->mIsMoving);
    send_pen(mWidget.get(), QEvent::TabletMove, QPointF(45.5, 40.5), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(mRecords.empty());
    Send({release(Qt::RightButton, 40, 40)});
}

TEST_F(CanvasInput, ATouchThatBecomesAGestureTakesItsStrokeBackBeforeTheGestureStarts)
{
    mPainter->StopPeriodicUpdate();
    run_on_thread(mPainter->thread(), [this] { mPainter->GetStrokeSession()->GetEventsBuffer().Clear(); });

    send_touch(mWidget.get(), QEvent::TouchBegin, Qt::TouchPointPressed, QPointF(90, 60));
    ASSERT_EQ(kinds_of(mRecords), std::vector<int>{2});
    ASSERT_TRUE(mWidget->IsStrokeActive());

    // A second finger before the stroke was committed.
    QTouchEvent::TouchPoint first(1), second(2);
    first.setState(Qt::TouchPointMoved);
    first.setPos(QPointF(92, 60));
    second.setState(Qt::TouchPointPressed);
    second.setPos(QPointF(120, 80));
    QTouchEvent update(QEvent::TouchUpdate, touch_device(), Qt::NoModifier,
                       Qt::TouchPointMoved | Qt::TouchPointPressed, {first, second});
    QApplication::sendEvent(mWidget.get(), &update);

    EXPECT_FALSE(mWidget->IsStrokeActive());
    EXPECT_EQ(kinds_of(mRecords), (std::vector<int>{2, 3}));
    EXPECT_EQ(mFinished, 1);
    // The painter dropped the press still waiting and keeps only the end.
    std::vector<int> buffered;
    run_on_thread(mPainter->thread(), [&] {
        EventsBuffer::Event event;
        while (mPainter->GetStrokeSession()->GetEventsBuffer().Pop(event))
            buffered.push_back(event.mType);
    });
    EXPECT_EQ(buffered, std::vector<int>{3});
}

TEST(CanvasInputBeforeTheCore, EventsBeforeThePainterCoreChangeAndPostNothing)
{
    // Never resized: the core is not set up.
    GLWidget widget;
    std::vector<Record> records;
    widget.mOnPointerRecord = [&](Record const& r) { records.push_back(r); };
    int finished = 0;
    QObject::connect(&widget, &GLWidget::PaintingFinished, [&] { ++finished; });

    for (MouseStep const& s : {press(Qt::LeftButton, 40, 40), move(Qt::LeftButton, 50, 45),
                               release(Qt::LeftButton, 50, 45), press(Qt::RightButton, 10, 10)})
        send(&widget, s);
    QWheelEvent wheel(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
    QTabletEvent pen(QEvent::TabletPress, QPointF(30, 30), QPointF(30, 30), QTabletEvent::Stylus, QTabletEvent::Pen,
                     0.5, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton, Qt::LeftButton);
    QApplication::sendEvent(&widget, &pen);
    send_focus_out(&widget);
    send_touch(&widget, QEvent::TouchBegin, Qt::TouchPointPressed, QPointF(30, 30));

    EXPECT_TRUE(records.empty());
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(widget.IsMousePressed());
    EXPECT_FALSE(widget.IsTabletDown());
    EXPECT_EQ(widget.mMouse.mPos.x, 0.0f);
    EXPECT_EQ(widget.mMouse.mPos.y, 0.0f);
    EXPECT_EQ(widget.mMouse.mButtons, Mouse::NO_BUTTON);
    run_on_thread(widget.GetPainter()->thread(),
                  [&] { EXPECT_TRUE(widget.GetPainter()->GetStrokeSession()->GetEventsBuffer().IsEmpty()); });
}
