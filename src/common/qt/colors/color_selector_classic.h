#pragma once

#include "common/qt/colors/color_selector_variant.h"

// A rectangular area, a vertical value strip at the right and, optionally, a
// colour swatch at the left.
class ColorSelectorClassic : public ColorSelectorInterface
{
    Q_OBJECT
public:
    using ColorSelectorInterface::ColorSelectorInterface;

    std::shared_ptr<ColorSelectorPointComponent> CreatePointComponent() override;
    std::shared_ptr<ColorSelectorValueComponent> CreateValueComponent() override;
    std::shared_ptr<ColorSelectorColorViewComponent> CreateColorViewComponent() override;
    void UpdateComponentsGeometry() override;
};

// The six variants, by the channel on the strip.
class ColorSelectorClassicH : public ColorSelectorVariant<0, ColorSelectorClassic>
{
    Q_OBJECT
public:
    explicit ColorSelectorClassicH(QWidget* parent = nullptr) : ColorSelectorVariant<0, ColorSelectorClassic>(parent) {}
};

class ColorSelectorClassicS : public ColorSelectorVariant<1, ColorSelectorClassic>
{
    Q_OBJECT
public:
    explicit ColorSelectorClassicS(QWidget* parent = nullptr) : ColorSelectorVariant<1, ColorSelectorClassic>(parent) {}
};

class ColorSelectorClassicV : public ColorSelectorVariant<2, ColorSelectorClassic>
{
    Q_OBJECT
public:
    explicit ColorSelectorClassicV(QWidget* parent = nullptr) : ColorSelectorVariant<2, ColorSelectorClassic>(parent) {}
};

class ColorSelectorClassicR : public ColorSelectorVariant<3, ColorSelectorClassic>
{
    Q_OBJECT
public:
    explicit ColorSelectorClassicR(QWidget* parent = nullptr) : ColorSelectorVariant<3, ColorSelectorClassic>(parent) {}
};

class ColorSelectorClassicG : public ColorSelectorVariant<4, ColorSelectorClassic>
{
    Q_OBJECT
public:
    explicit ColorSelectorClassicG(QWidget* parent = nullptr) : ColorSelectorVariant<4, ColorSelectorClassic>(parent) {}
};

class ColorSelectorClassicB : public ColorSelectorVariant<5, ColorSelectorClassic>
{
    Q_OBJECT
public:
    explicit ColorSelectorClassicB(QWidget* parent = nullptr) : ColorSelectorVariant<5, ColorSelectorClassic>(parent) {}
};
