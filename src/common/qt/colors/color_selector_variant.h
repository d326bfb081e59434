#pragma once

#include "common/qt/colors/color_channel_layout.h"
#include "common/qt/colors/color_selector_interface.h"

// The colour-model arithmetic of a selector variant: the layout (see
// color_channel_layout.h) names the value channel and the two area channels.
template <int Layout, class Kind>
class ColorSelectorVariant : public Kind
{
public:
    using Kind::Kind;

    bool IsRgbColorModel() const override { return ColorChannelLayout::IsRgb(Layout); }
    bool IsHsvColorModel() const override { return !ColorChannelLayout::IsRgb(Layout); }
    int GetMaxValue() const override { return ColorChannelLayout::GetValueMax(Layout); }

    QColor GetColorForValue(int value) override
    {
        auto const* area = this->mPointComponent.get();
        return ColorChannelLayout::MakeColor(Layout, value, XChannel(float(area->mPointX)),
                                             YChannel(float(area->mPointY)));
    }
    QColor GetColorForPoint(int x, int y) override
    {
        return ColorChannelLayout::MakeColor(Layout, this->mValueComponent->mValue, XChannel(float(x)),
                                             YChannel(float(y)));
    }
    QColor GetPureColorForValue(int value) override
    {
        return ColorChannelLayout::MakeColor(Layout, value, ColorChannelLayout::GetXMax(Layout),
                                             ColorChannelLayout::kYMax);
    }
    int GetValueOfColor(QColor const& color) override { return ColorChannelLayout::GetChannels(Layout, color).value; }
    QPointF GetPointOfColor(QColor const& color) override
    {
        auto const channels = ColorChannelLayout::GetChannels(Layout, color);
        auto const* area = this->mPointComponent.get();
        return QPointF(ColorChannelLayout::XOfChannel(channels.x, ColorChannelLayout::GetXMax(Layout), area->mWidth - 1),
                       ColorChannelLayout::YOfChannel(channels.y, area->mHeight - 1));
    }

private:
    int XChannel(float x) const
    {
        return ColorChannelLayout::ChannelFromX(x, ColorChannelLayout::GetXMax(Layout),
                                                this->mPointComponent->mWidth - 1);
    }
    int YChannel(float y) const { return ColorChannelLayout::ChannelFromY(y, this->mPointComponent->mHeight - 1); }
};
