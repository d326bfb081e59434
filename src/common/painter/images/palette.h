#pragma once

#include "parameters/color_a.h"
#include "parameters/parameters.h"

#include <vector>

// The stroke-colour palette as the brushes and the accumulation frames see
// it: the basic colour, the list of straight colours that the gradient fills
// and the switch between them. The palette of the stroke colours, with its
// gradient and settings, grows from this class.
class Palette
{
public:
    static constexpr int COLOR_COUNT = 3200;

    Palette()
    {
        mParameters.AddParameter(PaletteParameterIds::USE_GRADIENT,
                                 new ParameterBool(&mUseGradient, PaletteParameterIds::USE_GRADIENT,
                                                   "PaletteParameterIds::USE_GRADIENT", false));
    }

    // Exactly COLOR_COUNT colours, transparent black until the palette fills them.
    std::vector<ColorA8> mColors = std::vector<ColorA8>(COLOR_COUNT);
    // The basic colour, the stroke colour while the gradient is off;
    // transparent black until the painter sets it.
    ColorA8 mColor = ColorA8(0, 0, 0, 0);
    // Mirrors USE_GRADIENT: painting takes its colours from the gradient.
    bool mUseGradient = false;
    // USE_GRADIENT, set from any thread under the registry's lock.
    Parameters<PaletteParameterIds::Enum> mParameters;
};
