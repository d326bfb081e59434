#pragma once

#include "common/qt/colors/color_selector_variant.h"

// A hue ring filling the widget, a square for the other two channels in its
// middle and the current colour in the corner outside the ring.
class ColorSelectorSquare : public ColorSelectorInterface
{
    Q_OBJECT
public:
    using ColorSelectorInterface::ColorSelectorInterface;

    std::shared_ptr<ColorSelectorPointComponent> CreatePointComponent() override;
    std::shared_ptr<ColorSelectorValueComponent> CreateValueComponent() override;
    std::shared_ptr<ColorSelectorColorViewComponent> CreateColorViewComponent() override;
    void UpdateComponentsGeometry() override;
};

class ColorSelectorSquareH : public ColorSelectorVariant<0, ColorSelectorSquare>
{
    Q_OBJECT
public:
    explicit ColorSelectorSquareH(QWidget* parent = nullptr) : ColorSelectorVariant<0, ColorSelectorSquare>(parent) {}
};
