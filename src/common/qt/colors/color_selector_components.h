#pragma once

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPixmap>

class ColorSelectorInterface;
class QPainter;

// The parts a colour selector is assembled from. A component is no widget: it
// owns a rectangle of its owner, paints itself there from a cached picture,
// draws a round marker, answers hit tests and turns a pointer position into
// a new colour of its owner, which knows the colour model. Positions are in
// component coordinates unless said otherwise.
class ColorSelectorComponentInterface : public QObject
{
    Q_OBJECT
public:
    explicit ColorSelectorComponentInterface(ColorSelectorInterface* owner);

    // Takes over the owner's new colour.
    virtual void SetColor(QColor const& color) = 0;
    // A position already clamped into the component; true when the owner's
    // colour changed.
    virtual bool MovePointer(int x, int y, QEvent::Type type) = 0;
    // With the painter translated to the component's corner.
    virtual void Paint(QPainter* painter) = 0;
    virtual void DrawMarker(QPainter* painter);
    virtual bool Contains(int x, int y) const;

    // Sizes below 2 become 2; the picture is rebuilt at the next paint.
    void SetGeometry(int x, int y, int w, int h);
    void Render(QPainter* painter);
    // In owner coordinates: the component itself, or its marker.
    bool HitTest(int x, int y) const;
    // In owner coordinates, clamped into the component.
    bool ProcessPointer(int x, int y, QEvent::Type type);
    double GetMarkerSize() const;

    ColorSelectorInterface* mpOwner; // not owned
    int mX = 0;
    int mY = 0;
    int mWidth = 2;
    int mHeight = 2;
    bool mDirty = true;
    // Recomputed at every paint.
    double mMarkerX = 0;
    double mMarkerY = 0;
};

// Picks the two area channels at a point.
class ColorSelectorPointComponent : public ColorSelectorComponentInterface
{
    Q_OBJECT
public:
    using ColorSelectorComponentInterface::ColorSelectorComponentInterface;
    void SetColor(QColor const& color) override;
    bool MovePointer(int x, int y, QEvent::Type type) override;

    double mPointX = 0;
    double mPointY = 0;
};

// Picks the third channel.
class ColorSelectorValueComponent : public ColorSelectorComponentInterface
{
    Q_OBJECT
public:
    using ColorSelectorComponentInterface::ColorSelectorComponentInterface;
    void SetColor(QColor const& color) override;
    bool MovePointer(int x, int y, QEvent::Type type) override;
    virtual int GetValueAt(int x, int y) const = 0;

    int mValue = 0;
    // The picture does not depend on the owner's colour.
    bool mStaticImage = false;
};

class ColorSelectorComponentRectangle : public ColorSelectorPointComponent
{
    Q_OBJECT
public:
    using ColorSelectorPointComponent::ColorSelectorPointComponent;
    void Paint(QPainter* painter) override;
    void UpdatePixmap();

    QPixmap mPixmap;
    int mPixmapWidth = 0;
    int mPixmapHeight = 0;
};

// Left column 0, right column the maximum.
class ColorSelectorComponentHSlider : public ColorSelectorValueComponent
{
    Q_OBJECT
public:
    using ColorSelectorValueComponent::ColorSelectorValueComponent;
    void Paint(QPainter* painter) override;
    int GetValueAt(int x, int y) const override;
    void UpdatePixmap();

    QPixmap mPixmap;
    int mPixmapWidth = 0;
    int mPixmapHeight = 0;
};

// Top row the maximum, bottom row 0.
class ColorSelectorComponentVSlider : public ColorSelectorValueComponent
{
    Q_OBJECT
public:
    using ColorSelectorValueComponent::ColorSelectorValueComponent;
    void Paint(QPainter* painter) override;
    int GetValueAt(int x, int y) const override;
    void UpdatePixmap();

    QPixmap mPixmap;
    int mPixmapWidth = 0;
    int mPixmapHeight = 0;
};

// A ring of full-strength colours; value 0 lies 30 degrees above the
// leftward horizontal and values grow clockwise.
class ColorSelectorComponentRing : public ColorSelectorValueComponent
{
    Q_OBJECT
public:
    using ColorSelectorValueComponent::ColorSelectorValueComponent;
    void Paint(QPainter* painter) override;
    bool Contains(int x, int y) const override;
    int GetValueAt(int x, int y) const override;
    void UpdateImage();

    QImage mImage;
    // The diameter the image was built for.
    int mSize = 0;

private:
    int GetOuterRadius() const { return mSize / 2 > 0 ? mSize / 2 : 0; }
    int ValueAt(float dx, float dy) const;
};

// Shows the owner's colour; a press opens the colour dialog.
class ColorSelectorColorViewComponent : public ColorSelectorComponentInterface
{
    Q_OBJECT
public:
    using ColorSelectorComponentInterface::ColorSelectorComponentInterface;
    void SetColor(QColor const&) override {}
    bool MovePointer(int x, int y, QEvent::Type type) override;
    void Paint(QPainter* painter) override;
    void DrawMarker(QPainter*) override {}
};

// The colour view outside the circle around the owner's ring.
class ColorSelectorColorCutComponent : public ColorSelectorColorViewComponent
{
    Q_OBJECT
public:
    using ColorSelectorColorViewComponent::ColorSelectorColorViewComponent;
    void Paint(QPainter* painter) override;
    bool Contains(int x, int y) const override;

    struct Circle
    {
        int x, y, radius;
    };
    // In owner coordinates: the ring's outer circle grown by the owner's margin.
    Circle GetCutCircle() const;
};
