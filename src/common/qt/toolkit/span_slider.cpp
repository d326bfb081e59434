#include "common/qt/toolkit/span_slider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <algorithm>

namespace {

QColor const kSpanColor(0x1e, 0x1e, 0x1e);

} // namespace

SpanSlider::SpanSlider(QWidget* parent)
    : SpanSlider(Qt::Horizontal, parent)
{
}

SpanSlider::SpanSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    mLower = mUpper = minimum();
}

void SpanSlider::setHandleMovementMode(int mode)
{
    mMode = std::clamp(mode, int(FreeMovement), int(NoOverlapping));
}

int SpanSlider::spanPosition() const
{
    return mLower + (mUpper - mLower) / 2;
}

void SpanSlider::setLowerValue(int lower)
{
    if (mMode == FreeMovement)
        Apply(std::min(lower, mUpper), std::max(lower, mUpper));
    else
        Apply(std::min(lower, mUpper), mUpper);
}

void SpanSlider::setUpperValue(int upper)
{
    if (mMode == FreeMovement)
        Apply(std::min(upper, mLower), std::max(upper, mLower));
    else
        Apply(mLower, std::max(upper, mLower));
}

void SpanSlider::setSpan(int lower, int upper)
{
    Apply(std::min(lower, upper), std::max(lower, upper));
}

void SpanSlider::setSpanPosition(int p)
{
    int const position = spanPosition();
    if (p == position)
        return;
    // In 64 bits: a jump typed far past the range must not wrap around.
    long long const shift = static_cast<long long>(p) - position;
    long long const length = static_cast<long long>(mUpper) - mLower;
    long long lower = mLower + shift;
    long long upper = mUpper + shift;
    if (upper > maximum()) {
        upper = maximum();
        lower = upper - length;
    }
    if (lower < minimum()) {
        lower = minimum();
        upper = lower + length;
    }
    setSpan(static_cast<int>(lower), static_cast<int>(std::min<long long>(upper, maximum())));
}

void SpanSlider::Apply(int lower, int upper)
{
    lower = std::clamp(lower, minimum(), maximum());
    upper = std::clamp(upper, minimum(), maximum());
    bool const lowerChanged = lower != mLower;
    bool const upperChanged = upper != mUpper;
    if (!lowerChanged && !upperChanged)
        return;
    mLower = lower;
    mUpper = upper;
    update();
    if (lowerChanged)
        emit lowerValueChanged(mLower);
    if (upperChanged)
        emit upperValueChanged(mUpper);
    emit spanChanged(mLower, mUpper);
}

void SpanSlider::sliderChange(SliderChange change)
{
    if (change == SliderRangeChange)
        Apply(mLower, mUpper);
    QSlider::sliderChange(change);
}

QRect SpanSlider::HandleRect(Handle handle) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.sliderPosition = option.sliderValue = handle == Handle::Upper ? mUpper : mLower;
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int SpanSlider::ValueAt(QPoint const& point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    QRect const groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    QRect const handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (orientation() == Qt::Horizontal)
        return QStyle::sliderValueFromPosition(minimum(), maximum(), point.x() - groove.x() - handle.width() / 2,
                                               groove.width() - handle.width(), option.upsideDown);
    return QStyle::sliderValueFromPosition(minimum(), maximum(), point.y() - groove.y() - handle.height() / 2,
                                           groove.height() - handle.height(), option.upsideDown);
}

void SpanSlider::MoveHandle(Handle handle, int value)
{
    int const other = handle == Handle::Lower ? mUpper : mLower;
    bool const passes = handle == Handle::Lower ? value > other : value < other;
    switch (mMode) {
    case FreeMovement:
        if (passes) {
            // The dragged handle becomes the other end and stays held.
            mPressed = handle == Handle::Lower ? Handle::Upper : Handle::Lower;
            setSpan(other, value);
            return;
        }
        break;
    case NoCrossing:
        if (passes)
            value = other;
        break;
    default:
        if (passes || value == other)
            return;
        break;
    }
    if (handle == Handle::Lower)
        Apply(value, mUpper);
    else
        Apply(mLower, value);
}

void SpanSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || minimum() == maximum()) {
        event->ignore();
        return;
    }
    QRect const lower = HandleRect(Handle::Lower);
    QRect const upper = HandleRect(Handle::Upper);
    bool const onLower = lower.contains(event->pos());
    bool const onUpper = upper.contains(event->pos());
    auto distance = [&](QRect const& r) { return (event->pos() - r.center()).manhattanLength(); };
    mPressed = Handle::None;
    if (onLower && onUpper)
        mPressed = distance(upper) < distance(lower) ? Handle::Upper : Handle::Lower;
    else if (onLower)
        mPressed = Handle::Lower;
    else if (onUpper)
        mPressed = Handle::Upper;
    if (mPressed != Handle::None) {
        QRect const held = mPressed == Handle::Lower ? lower : upper;
        mPressOffset = orientation() == Qt::Horizontal ? event->pos().x() - held.center().x()
                                                       : event->pos().y() - held.center().y();
        setSliderDown(true);
        update();
    }
    event->accept();
}

void SpanSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (mPressed == Handle::None) {
        event->ignore();
        return;
    }
    QPoint point = event->pos();
    if (orientation() == Qt::Horizontal)
        point.rx() -= mPressOffset;
    else
        point.ry() -= mPressOffset;
    MoveHandle(mPressed, ValueAt(point));
    event->accept();
}

void SpanSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (mPressed == Handle::None) {
        event->ignore();
        return;
    }
    mPressed = Handle::None;
    setSliderDown(false);
    update();
    event->accept();
}

void SpanSlider::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    option.sliderPosition = option.sliderValue = mLower;
    painter.drawComplexControl(QStyle::CC_Slider, option);

    QRect const groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    QPoint const a = HandleRect(Handle::Lower).center();
    QPoint const b = HandleRect(Handle::Upper).center();
    QRect span;
    if (orientation() == Qt::Horizontal)
        span = QRect(QPoint(std::min(a.x(), b.x()), groove.center().y() - 2),
                     QPoint(std::max(a.x(), b.x()), groove.center().y() + 1));
    else
        span = QRect(QPoint(groove.center().x() - 2, std::min(a.y(), b.y())),
                     QPoint(groove.center().x() + 1, std::max(a.y(), b.y())));
    painter.fillRect(span, kSpanColor);

    for (Handle handle : {Handle::Lower, Handle::Upper}) {
        QStyleOptionSlider handleOption;
        initStyleOption(&handleOption);
        handleOption.subControls = QStyle::SC_SliderHandle;
        handleOption.sliderPosition = handleOption.sliderValue = handle == Handle::Upper ? mUpper : mLower;
        if (mPressed == handle) {
            handleOption.activeSubControls = QStyle::SC_SliderHandle;
            handleOption.state |= QStyle::State_Sunken;
        }
        painter.drawComplexControl(QStyle::CC_Slider, handleOption);
    }
}
