#pragma once

#include <atomic>

#include "common/painter/tools/brush.h"

class Gradient;
class PainterInterface;

// One press fills the whole image of the current layer with the palette's
// stroke colour, or, while the palette paints with the gradient, with the
// current gradient laid across the layer along x or along y. Not a flood
// fill: every pixel is replaced. The first step of a stroke fills and ends
// the stroke.
class BrushFill : public Brush
{
public:
    BrushFill(Mouse const* mouse, int width, int height, PainterInterface* painter);

    void UpdateParams() override {}
    void UpdateInternal(AffineTransformMapper const& view) override;

    PainterInterface* mpPainter;
    // A gradient runs along x when set, along y otherwise. The tool panel
    // sets it from the GUI thread.
    std::atomic<bool> mHorizontal{false};

private:
    // Fills image with the gradient along its width (horizontal) or height;
    // every pixel opaque.
    void FillGradient(Image* image, Gradient const& gradient) const;
};
