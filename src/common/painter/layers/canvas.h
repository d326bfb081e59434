#pragma once

#include "parameters/bounding_box.h"
#include "parameters/color_a.h"
#include "parameters/qmutex_log.h"

#include <QString>

class Image;
struct ImageOneFrame_PixelsIndicesIterator;

// The units in which the artwork size is shown and stored.
struct Units
{
    enum Enum : int
    {
        PIXELS = 0,
        CENTIMETERS = 1,
        INCHES = 2,
    };
};

// The composited picture of an artwork (or the layer manager's temporary
// one) with its resolution, units, border and working-resolution divisor.
//
// mMutex guards the pixels: the compositor and the view take it (with the
// other canvas's, jointly) while they touch them. The geometry changes only
// in an artwork set-up or a sample-factor change, never during a composite,
// so its getters take no lock.
class Canvas
{
public:
    Canvas(QString const& name, float width, float height);
    virtual ~Canvas();

    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    // A transparent picture of width x height (rounded, halves away from
    // zero) and the default resolution, border and sample factor. A failed
    // allocation throws std::bad_alloc and leaves the canvas as it was.
    void Setup(Units::Enum units, float width, float height);

    Image* GetImage() { return mpImage; }
    Image const* GetImageConst() const { return mpImage; }
    // The working size.
    int GetWidth() const;
    int GetHeight() const;
    // The working picture, (0, 0, width - 1, height - 1).
    BoundingBox<int> GetBBox() const;
    // The whole canvas at full resolution, from the float sizes.
    BoundingBox<int> GetFullBBox() const;
    // The artwork without its border.
    BoundingBox<int> GetBorderBox() const;
    // The artwork size without the border in mUnits ("1000 x 800 pixels").
    QString GetSizeText() const;

    // Makes the working picture the first (full size / factor) pixels of the
    // buffer, which is kept as it is. Factors below 1, and NaN, count as 1.
    void SetSampleFactor(float factor);

    // The straight colour, premultiplied, at every listed pixel.
    void FillPixels(ImageOneFrame_PixelsIndicesIterator const* pixels, ColorA8 color);
    // The straight colour, premultiplied, over the box (inside the picture).
    void FillBBox(BoundingBox<int> const& box, ColorA8 color);

    // Exchanges the pictures' contents and the geometry with other, under
    // this canvas's mutex only: the caller keeps other from being used.
    void Swap(Canvas& other);

    Image* mpImage;
    float mDpi = 72.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mFullWidth = 0.0f;
    float mFullHeight = 0.0f;
    float mSampleFactor = 1.0f;
    int mBorder = 0;
    Units::Enum mUnits = Units::PIXELS;
    mutable QMutexLog mMutex;
};
