#pragma once

#include <cstdint>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/images/image.h"
#include "common/painter/images/palette.h"
#include "common/painter/tools/mouse.h"
#include "parameters/callbacks.h"

// A target image and the pointer state of one raster brush, driven the way
// the tool manager drives it: press, one step per pointer sample, release.
// Records every box the brush reports.
template <class B>
struct RasterRig
{
    template <class... Extra>
    RasterRig(int width, int height, Extra... extra)
        : image(width, height)
        , brush(&mouse, width, height, extra...)
    {
        brush.SetImage(&image);
        image.AddUpdatedCallback(CALLBACKS_ANY_THREAD, [this](BoundingBox<int> const box) { boxes.push_back(box); },
                                 false);
    }

    void Press(float x, float y)
    {
        mouse.Move(x, y);
        brush.StartDrawing();
        brush.StartDrawingInternal(view);
    }
    // One pointer sample at (x, y) and the step after it.
    void MoveTo(float x, float y)
    {
        mouse.Move(x, y);
        brush.Update(view);
    }
    // A step with the pointer where it is.
    void Hold()
    {
        mouse.Move();
        brush.Update(view);
    }
    void Release() { brush.StopDrawing(); }

    ColorA8 Pixel(int x, int y) const { return image.mpPixels[y * image.mWidth + x]; }
    std::vector<ColorA8> Pixels() const { return std::vector<ColorA8>(image.mpPixels, image.mpPixels + image.mCount); }

    // FNV-1a over the pixel bytes.
    std::uint64_t Checksum() const
    {
        std::uint64_t h = 1469598103934665603ULL;
        auto const* bytes = reinterpret_cast<unsigned char const*>(image.mpPixels);
        for (int i = 0; i < image.mCount * 4; ++i)
            h = (h ^ bytes[i]) * 1099511628211ULL;
        return h;
    }

    Mouse mouse;
    AffineTransformMapper view;
    Image image;
    B brush;
    std::vector<BoundingBox<int>> boxes;
};
