#pragma once

#include <QColor>

// What the colour-set panel needs of the panel that owns the painting
// colour: it hands colours there and never to the painter itself.
class ColorPanelInterface
{
public:
    virtual ~ColorPanelInterface() = default;

    // The basic colour, or the selected gradient stop's in gradient mode.
    virtual QColor GetCurrentColor() const = 0;
    virtual void SetCurrentColor(QColor const& color) = 0;
    // A colour chosen with a click: made current, or mixed in in mix mode.
    virtual void OnColorClicked(QColor const& color, bool rgbMix) = 0;
    virtual void SetMixMode(bool mix) = 0;
};
