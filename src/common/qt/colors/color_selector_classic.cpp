#include "common/qt/colors/color_selector_classic.h"

#include <algorithm>

std::shared_ptr<ColorSelectorPointComponent> ColorSelectorClassic::CreatePointComponent()
{
    return std::make_shared<ColorSelectorComponentRectangle>(this);
}

std::shared_ptr<ColorSelectorValueComponent> ColorSelectorClassic::CreateValueComponent()
{
    return std::make_shared<ColorSelectorComponentVSlider>(this);
}

std::shared_ptr<ColorSelectorColorViewComponent> ColorSelectorClassic::CreateColorViewComponent()
{
    return std::make_shared<ColorSelectorColorViewComponent>(this);
}

void ColorSelectorClassic::UpdateComponentsGeometry()
{
    if (!mPointComponent || !mValueComponent)
        return;
    int const w = width();
    int const h = height();
    int const m = GetMargin();
    int const strip = scaled_pixels(13);
    int const view = scaled_pixels(25);
    int const viewHeight = std::min(scaled_pixels(40), h - 2 * m);
    if (mColorViewComponent) {
        mColorViewComponent->SetGeometry(m, m, view, viewHeight);
        mPointComponent->SetGeometry(2 * m + view, m, w - 4 * m - view - strip, h - 2 * m);
    } else {
        mPointComponent->SetGeometry(m, m, w - 3 * m - strip, h - 2 * m);
    }
    mValueComponent->SetGeometry(w - strip - m, m, strip, h - 2 * m);
    if (mColorViewComponent)
        mColorViewComponent->SetColor(mColor);
    mPointComponent->SetColor(mColor);
    mValueComponent->SetColor(mColor);
}
