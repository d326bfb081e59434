#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>

class QDragEnterEvent;
class QDropEvent;
class QMimeData;

// The program's colour swatch: a push button whose face shows its colour, or a
// checkerboard in the transparent state. It tells every change component by
// component, can be dragged onto other colour targets and takes colours
// dropped on it.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    // A button that does not allow transparency keeps showing its colour when
    // given one with alpha 0.
    explicit ColorButton(QWidget* parent = nullptr, bool allowTransparency = true);

    QSize sizeHint() const override;

    // The stored colour, also while the transparent state is shown.
    QColor GetColor() const { return mColor; }
    bool IsTransparent() const { return mTransparent; }
    // What drag enter and drop both ask: colour data from another source than
    // this button (a drop from outside the program has none).
    bool CanTakeDrop(QMimeData const* data, QObject const* source) const;

public slots:
    // An invalid colour is ignored; alpha 0 on a button that allows
    // transparency makes it transparent; a colour equal in its 8-bit
    // components (alpha aside) is stored silently; any other is stored and the
    // changed components and then ColorChanged are told.
    void SetColor(QColor const& color);
    // Shows the checkerboard and tells the change to transparent black; the
    // stored colour stays.
    void SetTransparent();

signals:
    void ColorChanged(QColor);
    void ColorHueChanged(int);
    void ColorSatChanged(int);
    void ColorValChanged(int);
    void ColorRedChanged(int);
    void ColorGreenChanged(int);
    void ColorBlueChanged(int);
    void MouseDoubleClicked();
    void DragStarted();
    void ColorDropped(QColor oldColor, QColor droppedColor, QObject* source);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect GetContentsRect() const;
    void UpdateFace();
    // The component signals for every component of from and to that differ,
    // then ColorChanged(to).
    void EmitChanges(QColor const& from, QColor const& to);

    QPixmap mPixmap;
    QColor mColor;
    bool mTransparent = false;
    bool mAllowTransparent;
    QPoint mDragStartPos;
};
