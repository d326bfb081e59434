#pragma once

#include <QColor>
#include <QSizePolicy>
#include <QString>

#include <memory>

class ColorSelectorInterface;
class QWidget;

// Builds a selector by number, so that a panel can swap selectors in place.
class ColorSelectorFactoryInterface
{
public:
    virtual ~ColorSelectorFactoryInterface() = default;
    // An empty pointer for a type the factory does not know.
    virtual std::shared_ptr<ColorSelectorInterface> Create(QColor const& color, int type, int dpi,
                                                           QWidget* parent) = 0;

    // Give new selectors a colour view.
    bool mWithColorView = false;
};

// Types 0 to 5: the value strip holds hue, saturation, value, red, green, blue.
class ClassicColorSelectorFactory : public ColorSelectorFactoryInterface
{
public:
    std::shared_ptr<ColorSelectorInterface> Create(QColor const& color, int type, int dpi, QWidget* parent) override;
    std::shared_ptr<ColorSelectorInterface> CreateWidget(int type, QColor const& color, int dpi, bool mixMode,
                                                         QString const& objectName, QSizePolicy const& policy,
                                                         QWidget* parent);
};

// Type 0: the hue ring.
class SquareColorSelectorFactory : public ColorSelectorFactoryInterface
{
public:
    std::shared_ptr<ColorSelectorInterface> Create(QColor const& color, int type, int dpi, QWidget* parent) override;
    std::shared_ptr<ColorSelectorInterface> CreateWidget(int type, QColor const& color, int dpi, bool mixMode,
                                                         QString const& objectName, QSizePolicy const& policy,
                                                         QWidget* parent);
};
