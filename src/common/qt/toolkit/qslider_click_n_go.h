#pragma once

#include <QSlider>

// A slider whose handle jumps to a left click on its groove and follows the
// drag from there, instead of stepping a page towards the click.
class QSliderClickNGo : public QSlider
{
    Q_OBJECT
public:
    explicit QSliderClickNGo(QWidget* parent = nullptr);
    QSliderClickNGo(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The value a click at the point (widget coordinates) gives.
    int ValueAt(QPoint const& point) const;

signals:
    void MousePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
