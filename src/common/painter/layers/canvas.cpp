#include "common/painter/layers/canvas.h"

#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame.h"

#include <QMutexLocker>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// Halves away from zero.
int round_size(float v)
{
    return int(std::lround(v));
}

// Rounded to hundredths, halves away from zero, in single precision.
float hundredths(float v)
{
    return float(std::round(v * 100.0f)) * 0.01f;
}

ColorA8 premultiplied_pixel(ColorA8 color)
{
    return word_to_color(color_to_word(premultiply(color)));
}

} // namespace

Canvas::Canvas(QString const& name, float width, float height)
    : mpImage(nullptr)
    , mMutex("Canvas" + name + "Mutex", QMutex::Recursive)
{
    auto image = std::make_unique<Image>();
    mpImage = image.get();
    Setup(Units::PIXELS, width, height);
    image.release();
}

Canvas::~Canvas()
{
    delete mpImage;
}

void Canvas::Setup(Units::Enum units, float width, float height)
{
    QMutexLocker lock(&mMutex);
    mpImage->Resize(round_size(width), round_size(height));
    mUnits = units;
    mDpi = 72.0f;
    mBorder = 0;
    mFullWidth = mWidth = width;
    mFullHeight = mHeight = height;
    mSampleFactor = 1.0f;
}

int Canvas::GetWidth() const
{
    return mpImage->mWidth;
}

int Canvas::GetHeight() const
{
    return mpImage->mHeight;
}

BoundingBox<int> Canvas::GetBBox() const
{
    return BoundingBox<int>(0, 0, GetWidth() - 1, GetHeight() - 1);
}

BoundingBox<int> Canvas::GetFullBBox() const
{
    return BoundingBox<int>(0, 0, int(mFullWidth) - 1, int(mFullHeight) - 1);
}

BoundingBox<int> Canvas::GetBorderBox() const
{
    return BoundingBox<int>(mBorder, mBorder, GetWidth() - 1 - mBorder, GetHeight() - 1 - mBorder);
}

QString Canvas::GetSizeText() const
{
    float const b2 = float(2 * mBorder);
    // A resolution read from a picture file may be 0 or garbage.
    float const dpi = std::isfinite(mDpi) && mDpi >= 1.0f ? mDpi : 72.0f;
    switch (mUnits) {
    case Units::PIXELS:
        return QString("%1 x %2 pixels").arg(mpImage->mFullWidth - 2 * mBorder).arg(mpImage->mFullHeight - 2 * mBorder);
    case Units::CENTIMETERS: {
        auto cm = [&](float full) { return hundredths(float(double((full - b2) / dpi) * 2.54)); };
        return QString("%1 x %2 cm").arg(double(cm(mFullWidth))).arg(double(cm(mFullHeight)));
    }
    case Units::INCHES: {
        auto in = [&](float full) { return hundredths((full - b2) / dpi); };
        return QString("%1 x %2 inches").arg(double(in(mFullWidth))).arg(double(in(mFullHeight)));
    }
    }
    return QString();
}

void Canvas::SetSampleFactor(float factor)
{
    // Below 1 the working size would outgrow the buffer.
    float const f = factor >= 1.0f ? factor : 1.0f;
    mSampleFactor = f;
    float const r = 1.0f / f;
    mWidth = mFullWidth * r;
    mHeight = mFullHeight * r;
    mpImage->mScale = f;
    mpImage->mWidth = int(float(mpImage->mFullWidth) * r);
    mpImage->mHeight = int(r * float(mpImage->mFullHeight));
}

void Canvas::FillPixels(ImageOneFrame_PixelsIndicesIterator const* pixels, ColorA8 color)
{
    if (!pixels)
        return;
    QMutexLocker lock(&mMutex);
    ColorA8 const p = premultiplied_pixel(color);
    int const count = mpImage->mFullWidth * mpImage->mFullHeight;
    pixels->ForEach([&](int i) {
        if (i < count)
            mpImage->mpPixels[i] = p;
    });
}

void Canvas::FillBBox(BoundingBox<int> const& box, ColorA8 color)
{
    QMutexLocker lock(&mMutex);
    mpImage->FillBBox(box, premultiplied_pixel(color));
}

void Canvas::Swap(Canvas& other)
{
    if (&other == this)
        return;
    QMutexLocker lock(&mMutex);
    mpImage->Swap(*other.mpImage);
    std::swap(mDpi, other.mDpi);
    std::swap(mWidth, other.mWidth);
    std::swap(mHeight, other.mHeight);
    std::swap(mFullWidth, other.mFullWidth);
    std::swap(mFullHeight, other.mFullHeight);
    std::swap(mSampleFactor, other.mSampleFactor);
    std::swap(mBorder, other.mBorder);
    std::swap(mUnits, other.mUnits);
}
