#include "common/qt/colors/color_channel_layout.h"

#include <algorithm>
#include <cmath>

namespace ColorChannelLayout {

bool IsRgb(int layout)
{
    return layout >= 3 && layout < kCount;
}

int GetValueMax(int layout)
{
    return layout == 0 ? kHueMax : 255;
}

int GetXMax(int layout)
{
    return (layout == 1 || layout == 2) ? kHueMax : 255;
}

QColor MakeColor(int layout, int value, int x, int y)
{
    switch (layout) {
    case 0:
        return QColor::fromHsv(value, x, y);
    case 1:
        return QColor::fromHsv(x, value, y);
    case 2:
        return QColor::fromHsv(x, y, value);
    case 3:
        return QColor::fromRgb(value, x, y);
    case 4:
        return QColor::fromRgb(x, value, y);
    case 5:
        return QColor::fromRgb(x, y, value);
    default:
        return QColor();
    }
}

Channels GetChannels(int layout, QColor const& color)
{
    int a = 0, b = 0, c = 0;
    if (IsRgb(layout)) {
        color.getRgb(&a, &b, &c);
        a = std::clamp(a, 0, 255);
    } else {
        color.getHsv(&a, &b, &c);
        a = std::clamp(a, 0, kHueMax);
    }
    b = std::clamp(b, 0, 255);
    c = std::clamp(c, 0, 255);
    switch (layout) {
    case 0:
        return {a, b, c};
    case 1:
        return {b, a, c};
    case 2:
        return {c, a, b};
    case 3:
        return {a, b, c};
    case 4:
        return {b, a, c};
    case 5:
        return {c, a, b};
    default:
        return {0, 0, 0};
    }
}

int ChannelFromX(float x, int maximum, int extent)
{
    if (extent <= 0)
        return 0;
    return int(std::lround(x * float(maximum) / float(extent)));
}

int ChannelFromY(float y, int extent)
{
    if (extent <= 0)
        return 0;
    return int(std::lround(255.0f - y * 255.0f / float(extent)));
}

float XOfChannel(int channel, int maximum, int extent)
{
    return float(extent) * float(channel) * (1.0f / float(maximum));
}

float YOfChannel(int channel, int extent)
{
    return float(extent) * float(255 - channel) * (1.0f / 255.0f);
}

} // namespace ColorChannelLayout
