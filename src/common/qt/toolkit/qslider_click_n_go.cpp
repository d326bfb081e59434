#include "common/qt/toolkit/qslider_click_n_go.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

QSliderClickNGo::QSliderClickNGo(QWidget* parent)
    : QSlider(parent)
{
}

QSliderClickNGo::QSliderClickNGo(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

int QSliderClickNGo::ValueAt(QPoint const& point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    QRect const groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    QRect const handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (orientation() == Qt::Horizontal) {
        int const span = groove.width() - handle.width();
        return QStyle::sliderValueFromPosition(minimum(), maximum(), point.x() - groove.x() - handle.width() / 2,
                                               span, option.upsideDown);
    }
    int const span = groove.height() - handle.height();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), point.y() - groove.y() - handle.height() / 2, span,
                                           option.upsideDown);
}

void QSliderClickNGo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit MousePressed();
        QStyleOptionSlider option;
        initStyleOption(&option);
        QRect const handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // A press on the handle drags it as usual; elsewhere the handle comes
        // under the pointer first, so the same press drags it on.
        if (!handle.contains(event->pos()))
            setValue(ValueAt(event->pos()));
    }
    QSlider::mousePressEvent(event);
}
