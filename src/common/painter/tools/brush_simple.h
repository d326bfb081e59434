#pragma once

#include "common/painter/images/color_mix_mode.h"
#include "common/painter/tools/raster_brush.h"

class Palette;

// The plain raster brush: the palette's basic colour painted into the
// target image as a chain of soft round dabs along a Catmull-Rom path
// through the last four pointer positions, one dab each time the path has
// run STEP percent of the diameter, in one of the 23 blend modes.
class BrushSimple : public RasterBrush<BrushSimpleParameterIds::Enum>
{
public:
    BrushSimple(Mouse const* mouse, int width, int height, Palette* palette);

    void UpdateInternal(AffineTransformMapper const& m) override;
    void StartDrawingInternal(AffineTransformMapper const& m) override;

    // Stamps one dab at mSamplePos in blend mode M.
    template <ColorMixMode::Enum M>
    struct Render_Impl
    {
        static void f(BrushSimple* brush);
    };

    Palette* mpPalette;
    // Path run since the last dab.
    float mPathLength = 0;
    Coord2d<float> mPrevSamplePos;
    // Any int; a value outside the 23 modes paints as NORMAL.
    ColorMixMode::Enum mBlendingMode = ColorMixMode::NORMAL;

protected:
    // Coverage: OPACITY (limited to 0..1 and written back) times the shape.
    void GenerateDab() override;
};
