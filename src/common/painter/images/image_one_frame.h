#pragma once

#include "parameters/bounding_box.h"

#include <QString>

#include <memory>

class Image;
class ImageOneFrame;
class Palette;

// How a frame is drawn onto an image; the frame that honours it defines the
// per-pixel formula.
struct ImageOneFrameMixMode
{
    enum Enum : int
    {
        NORMAL = 0,   // the stroke colour blended over the image by the accumulated coverage
        ADDITIVE = 1, // the stroke colour added in proportion to the coverage
        DARKEN = 2,   // the darker of stroke and image colour, darkened further by the coverage
    };
};

// A read-only view of a frame's touched-pixel list, valid while the list is
// unchanged. Entries mpFirst + 1 to mpLast are pixel numbers y * width + x;
// entry 0 is a sentinel nobody reads and a negative entry a removed pixel.
struct ImageOneFrame_PixelsIndicesIterator
{
    explicit ImageOneFrame_PixelsIndicesIterator(ImageOneFrame const* frame);

    // Calls f(i) for every pixel number of the list, in order.
    template <class F>
    void ForEach(F&& f) const
    {
        for (int const* p = mpFirst; p < mpLast;) {
            int const i = *++p;
            if (i >= 0)
                f(i);
        }
    }

    ImageOneFrame const* mpFrame;
    int const* mpFirst;
    int const* mpLast;
    int mWidth;
    int mHeight;
};

// An accumulation frame: where a brush builds a stroke up before it is drawn
// onto an Image. The base holds what every frame shares: its size, the
// number of entries of the touched-pixel list (kept by the derived frame),
// the tiling switch, a working box, a draw mode, the stroke-colour palette
// (borrowed), the table turning a number of hits into an opacity and the
// palette colour table. A derived frame overrides Resize, calls the base
// part first and allocates its cells there.
class ImageOneFrame
{
public:
    // Number of entries of the opacity table.
    static constexpr int OPACITY_TABLE_SIZE = 100000;
    // Entries of the palette colour table, 3 bytes each (blue, green, red).
    static constexpr int PALETTE_COLOR_COUNT = 3200;

    // width and height are for the derived constructor, which resizes.
    ImageOneFrame(int width, int height, Palette* palette);
    virtual ~ImageOneFrame();

    ImageOneFrame(ImageOneFrame const&) = delete;
    ImageOneFrame& operator=(ImageOneFrame const&) = delete;

    // Base part: both sizes, draw mode 0, scale 1, a new zeroed palette
    // colour table; the list count, tiling, working box and palette stay.
    virtual void Resize(int width, int height);
    virtual void CheckIsCleared() = 0;
    // Draws the frame onto the image; returns the changed box, empty when none.
    virtual BoundingBox<int> DrawOnImage(Image* image, ImageOneFrameMixMode::Enum mode) = 0;
    virtual BoundingBox<int> DrawOnImageEx(Image* image, ImageOneFrameMixMode::Enum mode, bool recompute,
                                           float opacity, float alphaCurve, float paletteRange) = 0;
    virtual BoundingBox<int> ComputeBoundingBox() = 0;
    virtual void SaveAsText(QString const& path) = 0;
    virtual void SaveToTiff(float a, float b, QString const& path) = 0;
    virtual void Clear() = 0;
    // Entry 0 of the touched-pixel list, or null for a frame keeping none.
    virtual int const* GetPixelsIndices() const = 0;

    // Sets the draw mode and empties the touched-pixel list.
    void SetDrawMode(int mode);
    // Stores the working box; its width and height, 0 for an inverted box.
    void SetBBox(BoundingBox<int> box);
    // Fills the palette colour table from the palette: entry i takes the hue
    // and saturation of the palette's colour i and a lightness falling from
    // 1.0 (entry 0) to 0.1 (entry 3199). The arguments are not used.
    void UpdateCoronaPalette(float a, float b, float c, float d);

    // 1 - 0.9999^n, the opacity of n overlapping hits of coverage 0.0001,
    // until float resolution stops its growth. Built once, shared by all frames.
    static float const* OpacityTable();

    int mWidth = 0;
    int mHeight = 0;
    // Used entries of the touched-pixel list, entry 0 included; 1 = none touched.
    int mPixelsIndicesCount = 1;
    int mFullWidth = 0;
    int mFullHeight = 0;
    float mScale = 1.0f;
    // Seamless tiling of the artwork; its users write it directly.
    bool mTiling = false;
    BoundingBox<int> mBBox;
    int mBBoxWidth = 0;
    int mBBoxHeight = 0;
    int mDrawMode = 0;
    Palette* mpPalette = nullptr;
    float const* mpOpacityTable = nullptr;
    std::unique_ptr<unsigned char[]> mpPaletteColors;
};
