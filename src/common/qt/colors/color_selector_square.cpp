#include "common/qt/colors/color_selector_square.h"

#include <algorithm>

std::shared_ptr<ColorSelectorPointComponent> ColorSelectorSquare::CreatePointComponent()
{
    return std::make_shared<ColorSelectorComponentRectangle>(this);
}

std::shared_ptr<ColorSelectorValueComponent> ColorSelectorSquare::CreateValueComponent()
{
    auto ring = std::make_shared<ColorSelectorComponentRing>(this);
    // Full-strength hues only: dragging never rebuilds it.
    ring->mStaticImage = true;
    return ring;
}

std::shared_ptr<ColorSelectorColorViewComponent> ColorSelectorSquare::CreateColorViewComponent()
{
    return std::make_shared<ColorSelectorColorCutComponent>(this);
}

void ColorSelectorSquare::UpdateComponentsGeometry()
{
    if (!mPointComponent || !mValueComponent)
        return;
    int const w = width();
    int const h = height();
    int const m = GetMargin();
    int const side = int(0.53 * std::min(h - 2 * m, w - 2 * m));
    mPointComponent->SetGeometry(int((w - side) * 0.5), int((h - side) * 0.5), side, side);
    mValueComponent->SetGeometry(m, m, w - 2 * m, h - 2 * m);
    if (mColorViewComponent) {
        int const cut = scaled_pixels(40);
        mColorViewComponent->SetGeometry(m, m, cut, std::min(h - 2 * m, cut));
    }
    mPointComponent->SetColor(mColor);
    mValueComponent->SetColor(mColor);
    if (mColorViewComponent)
        mColorViewComponent->SetColor(mColor);
}
