#pragma once

#include <QColor>

// The six ways the colour pickers lay three channels of a colour out: one on
// a value control, two across an area (x left to right, y top to bottom).
//   0 HSV: value hue,        x saturation, y value
//   1 HSV: value saturation, x hue,        y value
//   2 HSV: value value,      x hue,        y saturation
//   3 RGB: value red,        x green,      y blue
//   4 RGB: value green,      x red,        y blue
//   5 RGB: value blue,       x red,        y green
// Any other layout builds invalid colours and counts its maxima as 255.
namespace ColorChannelLayout {

constexpr int kCount = 6;
constexpr int kHueMax = 359;

bool IsRgb(int layout);
int GetValueMax(int layout);
int GetXMax(int layout);
// The y channel is never the hue.
constexpr int kYMax = 255;

// Opaque, built in the layout's model.
QColor MakeColor(int layout, int value, int x, int y);
// The three channels of a colour in the layout's model, clamped into their
// ranges (a grey's hue -1 becomes 0).
struct Channels
{
    int value, x, y;
};
Channels GetChannels(int layout, QColor const& color);

// Positions and channels along an axis of extent pixels less one (single
// precision, rounded half away from zero); an axis without length gives 0.
int ChannelFromX(float x, int maximum, int extent);
int ChannelFromY(float y, int extent);
float XOfChannel(int channel, int maximum, int extent);
float YOfChannel(int channel, int extent);

} // namespace ColorChannelLayout
