#pragma once

#include <QColor>
#include <QFrame>
#include <QPointF>

#include <memory>

#include "common/qt/colors/color_selector_components.h"

// A colour picker assembled from components: an area for two channels, a
// value component for the third and, optionally, a colour view. It holds the
// colour in its own model, lays the components out, routes the pointer to
// them and tells the changes. Kinds and variants supply the colour-model
// arithmetic, the components and the layout.
class ColorSelectorInterface : public QFrame
{
    Q_OBJECT
public:
    explicit ColorSelectorInterface(QWidget* parent = nullptr);
    ~ColorSelectorInterface() override;

    virtual bool IsRgbColorModel() const = 0;
    virtual bool IsHsvColorModel() const = 0;
    // The maximum of the value channel.
    virtual int GetMaxValue() const = 0;
    // The value channel replaced; the area channels from the area's point.
    virtual QColor GetColorForValue(int value) = 0;
    // The area channels from a position in the area; the value channel from
    // the value component.
    virtual QColor GetColorForPoint(int x, int y) = 0;
    // The full-strength colour of a value, for the ring.
    virtual QColor GetPureColorForValue(int value) = 0;
    virtual int GetValueOfColor(QColor const& color) = 0;
    // In the area's coordinates.
    virtual QPointF GetPointOfColor(QColor const& color) = 0;
    virtual std::shared_ptr<ColorSelectorPointComponent> CreatePointComponent() = 0;
    virtual std::shared_ptr<ColorSelectorValueComponent> CreateValueComponent() = 0;
    virtual std::shared_ptr<ColorSelectorColorViewComponent> CreateColorViewComponent() = 0;
    virtual void UpdateComponentsGeometry() = 0;

    // Fresh components and the colour; the first resize lays them out.
    void Initialize(QColor const& color, int dpi, bool withColorView);
    void SetDpi(int dpi);
    QColor GetColor() const { return mColor; }
    int GetDpi() const { return mDpi; }
    // The larger of the left and top contents margins.
    int GetMargin() const;
    // Opaque, in the selector's model, channels clamped.
    QColor ToColorModel(QColor const& color) const;

public slots:
    // An invalid colour is ignored. Without updateComponents the colour is
    // only stored (the components call it so while they change it).
    void SetColor(QColor const& color, bool updateComponents);
    void SetColor(QColor const& color) { SetColor(color, true); }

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

public:
    std::shared_ptr<ColorSelectorPointComponent> mPointComponent;
    std::shared_ptr<ColorSelectorValueComponent> mValueComponent;
    std::shared_ptr<ColorSelectorColorViewComponent> mColorViewComponent;
    // Mix mode: pointer changes tell ColorClicked instead of the change signals.
    bool mMixMode = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void ProcessMouseEvent(int x, int y, QEvent::Type type);
    void EmitColorChanged();

    QColor mColor{0, 0, 0, 0};
    int mDpi = 72;
    ColorSelectorComponentInterface* mpActiveComponent = nullptr; // not owned
    int mUpdating = 0;
    QColor mLastColor;
    int mPressPosX = 0;
    int mPressPosY = 0;
};

// S(n): a length of n pixels at 72 DPI in the interface's DPI.
int scaled_pixels(int pixels);
