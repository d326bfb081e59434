#include "common/qt/toolkit/color_button.h"

#include <QPainter>
#include <QStyleOptionButton>

ColorButton::ColorButton(QWidget* parent, bool allowTransparency)
    : QPushButton(parent), mAllowTransparency(allowTransparency)
{
}

void ColorButton::SetTransparent(bool transparent)
{
    if (!mAllowTransparency || transparent == mTransparent)
        return;
    mTransparent = transparent;
    update();
    emit TransparencyChanged(transparent);
}

void ColorButton::SetColor(QColor const& color)
{
    if (!color.isValid())
        return;
    if (mAllowTransparency && color.alpha() == 0) {
        SetTransparent(true);
        return;
    }
    bool const same = color.red() == mColor.red() && color.green() == mColor.green() && color.blue() == mColor.blue();
    if (same && !mTransparent) {
        mColor = color;
        update();
        return;
    }
    QColor const old = mColor;
    mColor = color;
    SetTransparent(false);
    update();
    if (color.hsvHue() != old.hsvHue())
        emit ColorHueChanged(color.hsvHue());
    if (color.hsvSaturation() != old.hsvSaturation())
        emit ColorSatChanged(color.hsvSaturation());
    if (color.value() != old.value())
        emit ColorValChanged(color.value());
    if (color.red() != old.red())
        emit ColorRedChanged(color.red());
    if (color.green() != old.green())
        emit ColorGreenChanged(color.green());
    if (color.blue() != old.blue())
        emit ColorBlueChanged(color.blue());
    emit ColorChanged(color);
}

void ColorButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    QRect const inner = rect().adjusted(4, 4, -4, -4);
    if (mTransparent) {
        painter.setPen(QPen(Qt::red, 2));
        painter.drawLine(inner.bottomLeft(), inner.topRight());
        painter.setPen(Qt::gray);
        painter.drawRect(inner);
    } else {
        painter.fillRect(inner, QColor(mColor.red(), mColor.green(), mColor.blue()));
    }
}
