#pragma once

#include <QPoint>

// The brush-icon capture as the canvas widget uses it: never active, no
// swatch to hit. The capture proper, with its canvas and its two swatches,
// takes this class's place.
class GuiNewBrushIcon
{
public:
    virtual ~GuiNewBrushIcon() = default;

    virtual bool IsActive() const { return false; }
    // True when the click hit one of the two colour swatches.
    virtual bool MousePress(QPoint) { return false; }
};
