#pragma once

#include "common/painter/tools/raster_brush.h"

// The raster eraser, the simple brush's twin: under a soft round dab it
// scales each pixel's alpha and premultiplied colour down by a dithered keep
// factor. Its dabs follow the same path, spaced by the straight distance
// from the last dab's centre; its strength is 0.3 times OPACITY.
class BrushEraser : public RasterBrush<BrushEraserParameterIds::Enum>
{
public:
    BrushEraser(Mouse const* mouse, int width, int height);

    void UpdateInternal(AffineTransformMapper const& m) override;
    void StartDrawingInternal(AffineTransformMapper const& m) override;

    // Erases one dab at mSamplePos.
    void EraseDab();

    Coord2d<float> mLastDabPos;

protected:
    // The keep factor: 1 - strength * shape inside the disc, 1 outside.
    void GenerateDab() override;
};
