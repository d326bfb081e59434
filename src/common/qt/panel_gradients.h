#pragma once

#include <QColor>
#include <QMutex>
#include <QWidget>

#include "common/core/gradient.h"

class ColorButton;
class PainterQtInterface;
class QLabel;

// The content of the colour dock: the basic painting colour on a colour
// button and the current gradient. Choosing a colour on the button makes it
// the painter's basic colour. The gradient is read by the painter thread
// (GetGradient), so it is kept under a mutex.
class PanelGradients : public QWidget
{
    Q_OBJECT
public:
    explicit PanelGradients(QWidget* parent);

    // The colour-set panel may be null.
    void SetPainter(PainterQtInterface* painter, QWidget* colorsPanel);
    // Shows the painter's basic colour.
    void PainterInitializationFinished();
    void UpdateShortcutTooltips() {}

    // A copy of the current gradient; any thread.
    Gradient GetGradient() const;
    void SetGradient(Gradient const& gradient);
    QColor GetBasicColor() const;
    // Shows the colour as the basic colour (the painter has it already).
    void SetBasicColor(QColor const& colour);
    // Makes the colour the painter's basic colour, as choosing it on the
    // button does.
    void ApplyBasicColor(QColor const& colour);
    // A paint stroke starts with the current colour: the colour-set panel,
    // when there is one, adds it to its recent colours.
    void OnStrokeStarted();

    ColorButton* GetColorButton() const { return mpColorButton; }

signals:
    void ParametersChanged();
    void ColorClicked();

private:
    void ChooseColor();
    void ShowGradient();

    PainterQtInterface* mpPainter = nullptr;
    QWidget* mpColorsPanel = nullptr;
    ColorButton* mpColorButton;
    QLabel* mpGradientView;
    mutable QMutex mGradientMutex;
    Gradient mGradient;
};
