#pragma once

#include <QColor>
#include <QPushButton>

// A button that shows a colour. Only what the remembered widget states need
// of it lives here so far: the colour, its signals and the transparent state.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorButton(QWidget* parent = nullptr, bool allowTransparency = false);

    QColor GetColor() const { return mColor; }
    bool IsTransparent() const { return mTransparent; }

public slots:
    // An invalid colour is ignored; alpha 0 on a button that allows
    // transparency makes it transparent; a colour equal in its 8-bit
    // components (alpha aside) is stored silently; any other is stored and the
    // changed components and then ColorChanged are told.
    void SetColor(QColor const& color);
    void SetTransparent(bool transparent);

signals:
    void ColorHueChanged(int);
    void ColorSatChanged(int);
    void ColorValChanged(int);
    void ColorRedChanged(int);
    void ColorGreenChanged(int);
    void ColorBlueChanged(int);
    void ColorChanged(QColor);
    void TransparencyChanged(bool);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor mColor = QColor(0, 0, 0);
    bool mAllowTransparency;
    bool mTransparent = false;
};
