#pragma once

#include <QColor>
#include <QFrame>
#include <QPixmap>

class QAbstractSlider;

// A picker of two channels across a picture with a cross marker; the third
// comes from a slider the caller attaches. The channel layout (see
// color_channel_layout.h) is fixed at construction. It holds no colour of
// its own: the colour is the marker's point at the slider's value.
class ColorSelector : public QFrame
{
    Q_OBJECT
public:
    ColorSelector(QWidget* parent, int type);

    // Ranges the slider to the value channel, follows it and rewrites its
    // style sheet as the colour changes; it is neither disconnected nor owned.
    void SetValueSlider(QAbstractSlider* slider);
    // Invalid for a layout this selector does not know.
    QColor GetColor() const;

public slots:
    // Clamped; tells ColorChanged, never a channel signal.
    void SetValue(int value);
    // Moves marker and value; tells nothing.
    void SetColor(QColor color);

signals:
    void ColorChanged(QColor);
    void ColorHueChanged(int);
    void ColorSatChanged(int);
    void ColorValChanged(int);
    void ColorRedChanged(int);
    void ColorGreenChanged(int);
    void ColorBlueChanged(int);
    void ColorClicked(QColor);
    void MovingStarted();
    void MousePressed();
    void MouseReleased();
    void MovingFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int GetMaxValue() const;
    QColor GetColorAt(float x, float y) const;
    void UpdatePicture();
    void DrawMarker(QPainter* painter, double x, double y) const;
    // Clamped into the picture; false when it did not move.
    bool SetMarkerPosition(double x, double y);
    void UpdateColor();
    void UpdateValueSliderStyle();
    // A pointer position moves the marker; true when it moved.
    bool MoveMarkerTo(QMouseEvent const* event);

    double mMarkerX = 0;
    double mMarkerY = 0;
    QPixmap mPicture;
    int mValue;
    QAbstractSlider* mpValueSlider = nullptr; // not owned
    int mUpdating = 0;
    int mLastWidth = -1;
    int mLastHeight = -1;
    int mType;
    QColor mLastColor;

public:
    // Marker moves tell ColorClicked instead of the change signals.
    bool mMixMode = false;
};
