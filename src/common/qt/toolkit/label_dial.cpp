#include "common/qt/toolkit/label_dial.h"

#include <QMouseEvent>
#include <QPainter>

LabelDial::LabelDial(QWidget* parent)
    : QDial(parent)
{
}

void LabelDial::paintEvent(QPaintEvent* event)
{
    QDial::paintEvent(event);
    if (label.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, label);
}

void LabelDial::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit MousePressed();
    QDial::mousePressEvent(event);
}
