#include "common/painter/tools/brush_eraser.h"

#include <algorithm>
#include <cmath>

#include "common/painter/images/image.h"
#include "common/painter/images/mix_rows.h"

BrushEraser::BrushEraser(Mouse const* mouse, int width, int height)
    : RasterBrush(ToolId::ERASER, mouse, width, height)
{
    AddDabParameters(2.0f, 30.5f);
    GenerateDab();
}

void BrushEraser::GenerateDab()
{
    float strength;
    if (!(mOpacity > 0.0f))
        strength = 0.0f;
    else if (mOpacity < 1.0f)
        strength = float(double(mOpacity) * 0.3);
    else
        strength = 0.3f;
    mDab.Generate(mSize, mHardness, 1.0f, -strength, 1.0f);
}

void BrushEraser::StartDrawingInternal(AffineTransformMapper const& m)
{
    mLastDabPos = StartStroke(m);
}

void BrushEraser::UpdateInternal(AffineTransformMapper const& m)
{
    if (!BeginStep(m))
        return;
    float const spacing = raster_dab::spacing(mSize, mStep);
    for (int i = 0; i < raster_dab::SAMPLES_PER_STEP; ++i) {
        Coord2d<float> const s = raster_dab::catmull_rom(*mpPositions, raster_dab::sample_t(i));
        mSamplePos = s;
        float const dx = s.x - mLastDabPos.x;
        float const dy = s.y - mLastDabPos.y;
        if (std::sqrt(dx * dx + dy * dy) >= spacing || (i == 0 && mFirstDab)) {
            mLastDabPos = s;
            if (AddDab(s))
                EraseDab();
        }
    }
    EndStep();
}

void BrushEraser::EraseDab()
{
    if (!mpImage)
        return;
    Image& image = *mpImage;
    auto const touches = [](float g) { return g < 1.0f; };
    mix_rows::EraseRow const erase = mix_rows::table().erase;
    if (raster_dab::stamp_dab_rows(image.mpPixels, image.mWidth, image.mHeight, mDab, mSamplePos, DabRadius(), mNoise,
                                   touches,
                                   [&](ColorA8* pixels, float const* weights, int count) {
                                       erase(pixels, weights, count);
                                   }))
        return;
    raster_dab::stamp_dab(
        image.mpPixels, image.mWidth, image.mHeight, mDab, mSamplePos, DabRadius(), mNoise, touches,
        [](ColorA8& pixel, float v) {
            int const alpha = std::min(int(float(pixel.a) * v), 255);
            auto keep = [&](unsigned char c) { return (unsigned char)std::min(int(float(c) * v), alpha); };
            pixel = ColorA8(keep(pixel.b), keep(pixel.g), keep(pixel.r), (unsigned char)alpha);
        });
}
