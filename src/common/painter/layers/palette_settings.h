#pragma once

#include <QColor>

#include <iosfwd>

#include "common/core/gradient.h"

class PainterInterface;

// The palette a Corona layer is coloured with: a gradient of nine stops or
// the shades of one basic colour, and the colour the gradient is pulled
// toward. The Corona painting thread fills it from the painter's palette
// whenever a repaint starts; loading a Corona artwork fills it from the file.
// No lock of its own: one thread at a time uses it.
class PaletteSettings
{
public:
    PaletteSettings() = default;
    PaletteSettings(PaletteSettings const& other) { *this = other; }
    // Every field.
    PaletteSettings& operator=(PaletteSettings const& other);

    // Takes the palette over and marks the record set. Without the gradient
    // the record's gradient becomes the shades of the basic colour.
    void Set(Gradient const& gradient, QColor const& basic, bool useGradient, int targetColor);
    // As Set, but leaves the set flag alone, and without the gradient only
    // refills the stops of the record's own gradient.
    void Assign(Gradient const& gradient, QColor const& basic, bool useGradient, int targetColor);
    // Makes the record the painter's current palette: its gradient goes to
    // the colour panel (nothing happens without one) and its target colour
    // to the palette's parameter. The use-gradient flag is not passed on.
    // Built with the tools, which know the painter.
    void ApplyToPainter(PainterInterface* painter) const;

    bool mIsSet = false;
    Gradient mGradient{QColor(0, 0, 0, 0)};
    bool mUseGradient = false;
    int mTargetColor = PaletteGradientTargetColor::NONE;
};

// Three lines for the debug output: the flag, the nine stops
// ("0:ON:(r, g, b, a) ") and the target colour by its word; no final line break.
std::ostream& operator<<(std::ostream& os, PaletteSettings const& settings);
