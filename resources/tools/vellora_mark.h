// The program's mark, shared by the tools that draw the logo and the icon.
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

// A wet brush stroke bending into a V, with a drop beneath: the mark.
inline void draw_mark(QPainter& p, QRectF const& box)
{
    QPainterPath stroke;
    stroke.moveTo(box.left(), box.top());
    stroke.cubicTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.3,
                   box.left() + box.width() * 0.38, box.bottom() - box.height() * 0.2, box.center().x(),
                   box.bottom());
    stroke.cubicTo(box.center().x() + box.width() * 0.12, box.bottom() - box.height() * 0.35,
                   box.right() - box.width() * 0.2, box.top() + box.height() * 0.15, box.right(), box.top());
    QLinearGradient ink(box.topLeft(), box.bottomRight());
    ink.setColorAt(0, QColor(30, 110, 190));
    ink.setColorAt(0.5, QColor(120, 60, 170));
    ink.setColorAt(1, QColor(210, 40, 110));
    p.setPen(QPen(QBrush(ink), box.width() * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(stroke);
}
