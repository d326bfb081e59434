#include "common/painter/images/image_one_frame.h"

#include "common/painter/images/palette.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>

ImageOneFrame_PixelsIndicesIterator::ImageOneFrame_PixelsIndicesIterator(ImageOneFrame const* frame)
    : mpFrame(frame)
    , mpFirst(frame->GetPixelsIndices())
    , mpLast(mpFirst ? mpFirst + frame->mPixelsIndicesCount - 1 : nullptr)
    , mWidth(frame->mWidth)
    , mHeight(frame->mHeight)
{
}

ImageOneFrame::ImageOneFrame(int /*width*/, int /*height*/, Palette* palette)
    : mpPalette(palette)
    , mpOpacityTable(OpacityTable())
{
}

ImageOneFrame::~ImageOneFrame() = default;

float const* ImageOneFrame::OpacityTable()
{
    static std::array<float, OPACITY_TABLE_SIZE> const table = [] {
        std::array<float, OPACITY_TABLE_SIZE> t{};
        t[0] = 0.0f;
        for (int n = 0; n + 1 < OPACITY_TABLE_SIZE; ++n)
            t[n + 1] = static_cast<float>(static_cast<double>(t[n]) * 0.9999 + 0.0001);
        return t;
    }();
    return table.data();
}

void ImageOneFrame::Resize(int width, int height)
{
    std::unique_ptr<unsigned char[]> colors(new unsigned char[PALETTE_COLOR_COUNT * 3]());
    mWidth = mFullWidth = width;
    mHeight = mFullHeight = height;
    mDrawMode = 0;
    mScale = 1.0f;
    mpPaletteColors = std::move(colors);
}

void ImageOneFrame::SetDrawMode(int mode)
{
    mDrawMode = mode;
    mPixelsIndicesCount = 1;
}

void ImageOneFrame::SetBBox(BoundingBox<int> box)
{
    mBBox = box;
    if (box.x1 >= box.x0 && box.y1 >= box.y0) {
        mBBoxWidth = box.x1 - box.x0 + 1;
        mBBoxHeight = box.y1 - box.y0 + 1;
    } else {
        mBBoxWidth = 0;
        mBBoxHeight = 0;
    }
}

void ImageOneFrame::UpdateCoronaPalette(float, float, float, float)
{
    if (!mpPalette || !mpPaletteColors)
        return;
    auto f = [](int x) { return static_cast<float>(426.0 - 50.0 * std::pow(double(x), 0.25)); };
    float fmax = 0.0f;
    float fmin = 255.0f;
    for (int x = 120; x <= 3319; ++x) {
        fmax = std::max(fmax, f(x));
        fmin = std::min(fmin, f(x));
    }
    // A shorter palette leaves the rest of the table as it is.
    int const n = std::min(PALETTE_COLOR_COUNT, static_cast<int>(mpPalette->mColors.size()));
    for (int i = 0; i < n; ++i) {
        double const l = (double(f(i + 120)) - double(fmin)) / (double(fmax) - double(fmin)) * 0.9 + 0.1;
        float const lightness = std::clamp(static_cast<float>(l), 0.1f, 1.0f);
        ColorA8 const c = mpPalette->mColors[std::size_t(i)];
        QColor const rgb(c.r, c.g, c.b, 255);
        qreal hue = rgb.hslHueF();
        qreal saturation = rgb.hslSaturationF();
        if (hue > 1.0)
            hue -= 1.0;
        if (hue < 0.0)
            hue += 1.0;
        hue = std::clamp(hue, qreal(0), qreal(1));
        saturation = std::clamp(saturation, qreal(0), qreal(1));
        QColor const out = QColor::fromHslF(hue, saturation, lightness, 1.0);
        unsigned char* const entry = mpPaletteColors.get() + 3 * i;
        entry[0] = static_cast<unsigned char>(std::clamp(out.blue(), 0, 255));
        entry[1] = static_cast<unsigned char>(std::clamp(out.green(), 0, 255));
        entry[2] = static_cast<unsigned char>(std::clamp(out.red(), 0, 255));
    }
}
