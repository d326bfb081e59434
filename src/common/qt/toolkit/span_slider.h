#pragma once

#include <QSlider>

// A slider with two handles that pick a range (lower, upper) of its values,
// the span between them painted as one flat fill. The span can be moved as
// a whole by its centre (spanPosition), keeping its length.
class SpanSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int lowerValue READ lowerValue WRITE setLowerValue NOTIFY lowerValueChanged)
    Q_PROPERTY(int upperValue READ upperValue WRITE setUpperValue NOTIFY upperValueChanged)
    Q_PROPERTY(int handleMovementMode READ handleMovementMode WRITE setHandleMovementMode)
    Q_PROPERTY(int spanPosition READ spanPosition WRITE setSpanPosition)
public:
    // How the handles meet: they swap places when one passes the other; they
    // stop where they meet; or they never meet (lower < upper always).
    enum HandleMovementMode { FreeMovement = 0, NoCrossing = 1, NoOverlapping = 2 };
    enum class Handle { None, Lower, Upper };

    explicit SpanSlider(QWidget* parent = nullptr);
    explicit SpanSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    int lowerValue() const { return mLower; }
    int upperValue() const { return mUpper; }
    int handleMovementMode() const { return mMode; }
    void setHandleMovementMode(int mode);
    // lower + (upper - lower) / 2.
    int spanPosition() const;

    // Where a handle is drawn (widget coordinates), and the value a point on
    // the groove gives.
    QRect HandleRect(Handle handle) const;
    int ValueAt(QPoint const& point) const;

public slots:
    void setLowerValue(int lower);
    void setUpperValue(int upper);
    void setSpan(int lower, int upper);
    // Moves both ends by p - spanPosition(); the span stops at the maximum,
    // then at the minimum, its length kept.
    void setSpanPosition(int p);

signals:
    void lowerValueChanged(int lower);
    void upperValueChanged(int upper);
    void spanChanged(int lower, int upper);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    void MoveHandle(Handle handle, int value);
    void Apply(int lower, int upper);

    int mLower = 0;
    int mUpper = 0;
    int mMode = FreeMovement;
    Handle mPressed = Handle::None;
    int mPressOffset = 0; // the press's distance from the handle's centre
};
