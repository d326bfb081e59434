#pragma once

#include "parameters/color_a.h"

#include <vector>

// The stroke-colour palette as the accumulation frames see it: its list of
// straight colours, which the frames read and never change. The palette of
// the stroke colours, with its gradient and settings, grows from this class.
class Palette
{
public:
    static constexpr int COLOR_COUNT = 3200;

    // Exactly COLOR_COUNT colours, transparent black until the palette fills them.
    std::vector<ColorA8> mColors = std::vector<ColorA8>(COLOR_COUNT);
    // The basic colour, the stroke colour while the gradient is off;
    // transparent black until the painter sets it.
    ColorA8 mColor = ColorA8(0, 0, 0, 0);
};
