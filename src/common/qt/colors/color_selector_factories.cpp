#include "common/qt/colors/color_selector_factories.h"

#include "common/qt/colors/color_selector_classic.h"
#include "common/qt/colors/color_selector_square.h"

namespace {

std::shared_ptr<ColorSelectorInterface> finish(std::shared_ptr<ColorSelectorInterface> selector, QColor const& color,
                                               int dpi, bool withColorView)
{
    if (!selector)
        return selector;
    selector->setMinimumSize(56, 56);
    selector->Initialize(color, dpi, withColorView);
    return selector;
}

std::shared_ptr<ColorSelectorInterface> configure(std::shared_ptr<ColorSelectorInterface> selector, bool mixMode,
                                                  QString const& objectName, QSizePolicy const& policy)
{
    if (!selector)
        return selector;
    selector->mMixMode = mixMode;
    selector->setObjectName(objectName);
    selector->setSizePolicy(policy);
    return selector;
}

} // namespace

std::shared_ptr<ColorSelectorInterface> ClassicColorSelectorFactory::Create(QColor const& color, int type, int dpi,
                                                                            QWidget* parent)
{
    std::shared_ptr<ColorSelectorInterface> selector;
    switch (type) {
    case 0:
        selector = std::make_shared<ColorSelectorClassicH>(parent);
        break;
    case 1:
        selector = std::make_shared<ColorSelectorClassicS>(parent);
        break;
    case 2:
        selector = std::make_shared<ColorSelectorClassicV>(parent);
        break;
    case 3:
        selector = std::make_shared<ColorSelectorClassicR>(parent);
        break;
    case 4:
        selector = std::make_shared<ColorSelectorClassicG>(parent);
        break;
    case 5:
        selector = std::make_shared<ColorSelectorClassicB>(parent);
        break;
    default:
        return nullptr;
    }
    return finish(selector, color, dpi, mWithColorView);
}

std::shared_ptr<ColorSelectorInterface> ClassicColorSelectorFactory::CreateWidget(int type, QColor const& color,
                                                                                  int dpi, bool mixMode,
                                                                                  QString const& objectName,
                                                                                  QSizePolicy const& policy,
                                                                                  QWidget* parent)
{
    return configure(Create(color, type, dpi, parent), mixMode, objectName, policy);
}

std::shared_ptr<ColorSelectorInterface> SquareColorSelectorFactory::Create(QColor const& color, int type, int dpi,
                                                                           QWidget* parent)
{
    if (type != 0)
        return nullptr;
    return finish(std::make_shared<ColorSelectorSquareH>(parent), color, dpi, mWithColorView);
}

std::shared_ptr<ColorSelectorInterface> SquareColorSelectorFactory::CreateWidget(int type, QColor const& color,
                                                                                 int dpi, bool mixMode,
                                                                                 QString const& objectName,
                                                                                 QSizePolicy const& policy,
                                                                                 QWidget* parent)
{
    return configure(Create(color, type, dpi, parent), mixMode, objectName, policy);
}
