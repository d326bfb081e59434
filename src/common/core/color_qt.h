#pragma once

#include <QColor>

#include "parameters/color_a.h"

// Conversions between the program's 8-bit colours and QColor.

// The same red, green, blue and alpha.
QColor color_to_qcolor(ColorA8 const& color);

// The colour's channels as 8-bit values, not premultiplied. An invalid
// colour reads as opaque black.
ColorA8 qcolor_to_color(QColor const& color);

// Each colour byte * 255 / alpha (single precision, truncated), alpha kept;
// alpha 0 gives transparent black.
QColor color_premultiplied_to_qcolor(ColorA8P const& color);

// Whether the two colours have equal 8-bit components in one colour model:
// HSL when either is held as HSL, else HSV when either is held as HSV, else
// RGB. Alpha is never compared; an invalid colour has zero components.
bool colors_match(QColor const& a, QColor const& b);
