#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QtTest/QSignalSpy>

#include <climits>

#include "common/qt/toolkit/span_slider.h"

namespace {

using Handle = SpanSlider::Handle;

struct SpanMove
{
    char const* what;
    int minimum, maximum, lower, upper;
    int to;
    int wantLower, wantUpper;
};

TEST(SpanSlider, SpanPositionMovesTheWholeSpanKeepingItsLengthAndStopsAtEitherEnd)
{
    SpanMove const cases[] = {
        {"a jump inside the range", 1, 1000000, 1, 100, 50 + 150 - 100, 51, 150},
        {"past the maximum: ends at it", 1, 200, 1, 100, 50 + 250 - 1, 101, 200},
        {"below the minimum: starts at it", 1, 1000, 101, 200, 150 - 500, 1, 100},
        {"an odd length centres by integer division", 0, 100, 10, 13, 20, 19, 22},
        {"far past the maximum does not wrap", 1, 1000000, 1, 100, INT_MAX, 999901, 1000000},
        {"far below the minimum does not wrap", 1, 1000000, 500, 600, INT_MIN, 1, 101},
    };
    for (SpanMove const& c : cases) {
        SCOPED_TRACE(c.what);
        SpanSlider slider;
        slider.setRange(c.minimum, c.maximum);
        slider.setSpan(c.lower, c.upper);
        slider.setSpanPosition(c.to);
        EXPECT_EQ(slider.lowerValue(), c.wantLower);
        EXPECT_EQ(slider.upperValue(), c.wantUpper);
        EXPECT_EQ(slider.spanPosition(), c.wantLower + (c.wantUpper - c.wantLower) / 2);
    }
}

TEST(SpanSlider, ValuesStayOrderedInsideTheRangeAndSignalOnlyWhatChanged)
{
    SpanSlider slider;
    slider.setRange(1, 100);
    slider.setSpan(1, 100);
    QSignalSpy lower(&slider, &SpanSlider::lowerValueChanged);
    QSignalSpy upper(&slider, &SpanSlider::upperValueChanged);
    QSignalSpy span(&slider, &SpanSlider::spanChanged);

    slider.setSpan(30, 5); // given the wrong way round
    EXPECT_EQ(slider.lowerValue(), 5);
    EXPECT_EQ(slider.upperValue(), 30);
    EXPECT_EQ(lower.count(), 1);
    EXPECT_EQ(upper.count(), 1);
    ASSERT_EQ(span.count(), 1);
    EXPECT_EQ(span.at(0).at(0).toInt(), 5);
    EXPECT_EQ(span.at(0).at(1).toInt(), 30);

    slider.setSpan(5, 30);
    slider.setSpanPosition(slider.spanPosition());
    EXPECT_EQ(span.count(), 1) << "nothing changed, nothing signalled";

    slider.setUpperValue(40);
    EXPECT_EQ(lower.count(), 1);
    EXPECT_EQ(upper.count(), 2);
    EXPECT_EQ(span.count(), 2);

    slider.setSpan(-50, 500);
    EXPECT_EQ(slider.lowerValue(), 1);
    EXPECT_EQ(slider.upperValue(), 100);

    slider.setMaximum(15); // a narrower range pulls the span in
    EXPECT_EQ(slider.upperValue(), 15);
    EXPECT_EQ(span.count(), 4);

    slider.setHandleMovementMode(SpanSlider::NoOverlapping);
    slider.setLowerValue(60);
    EXPECT_LE(slider.lowerValue(), slider.upperValue()) << "a handle set by value does not pass the other";
}

class SpanSliderDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSlider.resize(400, 30);
        mSlider.setRange(1, 100);
        mSlider.setSpan(20, 60);
    }

    // A point on the groove that reads as the value.
    QPoint PointOf(int value) const
    {
        int const y = mSlider.HandleRect(Handle::Lower).center().y();
        for (int x = 0; x < mSlider.width(); ++x) {
            if (mSlider.ValueAt(QPoint(x, y)) == value)
                return QPoint(x, y);
        }
        ADD_FAILURE() << "no point gives " << value;
        return {};
    }

    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&mSlider, &event);
    }

    void Drag(Handle handle, int toValue)
    {
        QPoint const from = mSlider.HandleRect(handle).center();
        QPoint const to = PointOf(toValue) + (from - PointOf(handle == Handle::Lower ? mSlider.lowerValue()
                                                                                      : mSlider.upperValue()));
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Send(QEvent::MouseMove, to, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    SpanSlider mSlider;
};

TEST_F(SpanSliderDrag, AHandleDraggedOntoOrPastTheOtherFollowsTheMovementMode)
{
    struct Case
    {
        char const* what;
        int mode;
        Handle handle;
        int to;
        int wantLower, wantUpper;
    };
    Case const cases[] = {
        {"inside the span, any mode", SpanSlider::NoOverlapping, Handle::Lower, 35, 35, 60},
        {"upper handle inward", SpanSlider::NoOverlapping, Handle::Upper, 45, 20, 45},
        {"no overlap: onto the other changes nothing", SpanSlider::NoOverlapping, Handle::Lower, 60, 20, 60},
        {"no overlap: past the other changes nothing", SpanSlider::NoOverlapping, Handle::Upper, 10, 20, 60},
        {"no crossing: stops where they meet", SpanSlider::NoCrossing, Handle::Lower, 80, 60, 60},
        {"free: the handles change places", SpanSlider::FreeMovement, Handle::Lower, 80, 60, 80},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        mSlider.setSpan(20, 60);
        mSlider.setHandleMovementMode(c.mode);
        QSignalSpy span(&mSlider, &SpanSlider::spanChanged);
        Drag(c.handle, c.to);
        EXPECT_EQ(mSlider.lowerValue(), c.wantLower);
        EXPECT_EQ(mSlider.upperValue(), c.wantUpper);
        EXPECT_EQ(span.count(), c.wantLower == 20 && c.wantUpper == 60 ? 0 : 1);
        EXPECT_FALSE(mSlider.isSliderDown()) << "the release lets go";
    }
}

TEST_F(SpanSliderDrag, APressBesideTheHandlesMovesNothing)
{
    QSignalSpy span(&mSlider, &SpanSlider::spanChanged);
    QPoint const groove = PointOf(90);
    ASSERT_FALSE(mSlider.HandleRect(Handle::Upper).contains(groove));
    Send(QEvent::MouseButtonPress, groove, Qt::LeftButton);
    Send(QEvent::MouseMove, PointOf(95), Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, PointOf(95), Qt::NoButton);
    EXPECT_EQ(span.count(), 0);
}

TEST_F(SpanSliderDrag, TheSpanBetweenTheHandlesIsPaintedFlatAndNothingOutsideIt)
{
    QImage const picture = mSlider.grab().toImage();
    QRgb const span = qRgb(0x1e, 0x1e, 0x1e);
    int const y = mSlider.HandleRect(Handle::Lower).center().y();
    QRect const lower = mSlider.HandleRect(Handle::Lower);
    QRect const upper = mSlider.HandleRect(Handle::Upper);
    int inside = 0;
    int outside = 0;
    for (int x = 0; x < picture.width(); ++x) {
        bool const isSpan = (picture.pixel(x, y) & 0xffffffu) == (span & 0xffffffu);
        if (x > lower.right() && x < upper.left())
            inside += isSpan;
        else if (x < lower.left() || x > upper.right())
            outside += isSpan;
    }
    EXPECT_EQ(inside, upper.left() - lower.right() - 1);
    EXPECT_EQ(outside, 0);
}

} // namespace
