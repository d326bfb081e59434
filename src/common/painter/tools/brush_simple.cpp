#include "common/painter/tools/brush_simple.h"

#include <cmath>

#include "common/painter/images/color_blending.h"
#include "common/painter/images/image.h"
#include "common/painter/images/mix_rows.h"
#include "common/painter/images/palette.h"

BrushSimple::BrushSimple(Mouse const* mouse, int width, int height, Palette* palette)
    : RasterBrush(ToolId::SIMPLE, mouse, width, height)
    , mpPalette(palette)
{
    AddDabParameters(1.0f, 25.0f);
    mParameters.AddParameter(BrushSimpleParameterIds::BLENDING_MODE,
                             new ParameterEnumTarget<ColorMixMode::Enum>(&mBlendingMode,
                                                                         BrushSimpleParameterIds::BLENDING_MODE,
                                                                         "BrushSimpleParameterIds::BLENDING_MODE",
                                                                         ColorMixMode::NORMAL));
    GenerateDab();
}

void BrushSimple::GenerateDab()
{
    mOpacity = !(mOpacity > 0.0f) ? 0.0f : mOpacity > 1.0f ? 1.0f : mOpacity;
    mDab.Generate(mSize, mHardness, 0.0f, mOpacity, 0.0f);
}

void BrushSimple::StartDrawingInternal(AffineTransformMapper const& m)
{
    mPathLength = 0;
    mPrevSamplePos = StartStroke(m);
}

void BrushSimple::UpdateInternal(AffineTransformMapper const& m)
{
    if (!BeginStep(m))
        return;
    float const spacing = raster_dab::spacing(mSize, mStep);
    for (int i = 0; i < raster_dab::SAMPLES_PER_STEP; ++i) {
        Coord2d<float> const s = raster_dab::catmull_rom(*mpPositions, raster_dab::sample_t(i));
        mSamplePos = s;
        float const dx = s.x - mPrevSamplePos.x;
        float const dy = s.y - mPrevSamplePos.y;
        mPathLength += std::sqrt(dx * dx + dy * dy);
        mPrevSamplePos = s;
        if (mPathLength >= spacing || (i == 0 && mFirstDab)) {
            mPathLength = 0;
            if (AddDab(s))
                ColorMixMode::EnumToFunctionTemplateArg<Render_Impl>(mBlendingMode, this);
        }
    }
    EndStep();
}

template <ColorMixMode::Enum M>
void BrushSimple::Render_Impl<M>::f(BrushSimple* b)
{
    if (!b->mpImage || !b->mpPalette)
        return;
    ColorA8P const c = premultiply(b->mpPalette->mColor);
    // A transparent colour leaves every pixel as it is.
    if (c.a == 0)
        return;
    Image& image = *b->mpImage;
    mix_rows::CoverRow const cover = mix_rows::table().cover[M];
    ColorA8 const colour = word_to_color<straight>(color_to_word(c));
    auto const touches = [](float a) { return a > 0.0f; };
    if (raster_dab::stamp_dab_rows(image.mpPixels, image.mWidth, image.mHeight, b->mDab, b->mSamplePos, b->DabRadius(),
                                   b->mNoise, touches,
                                   [&](ColorA8* pixels, float const* weights, int count) {
                                       cover(pixels, colour, weights, count);
                                   }))
        return;
    raster_dab::stamp_dab(
        image.mpPixels, image.mWidth, image.mHeight, b->mDab, b->mSamplePos, b->DabRadius(), b->mNoise,
        touches,
        [c](ColorA8& pixel, float v) {
            ColorA8P p = word_to_color<premultiplied>(color_to_word(pixel));
            ColorBlending::Mix_Functor<M>::f(&p, c, v);
            pixel = word_to_color<straight>(color_to_word(p));
        });
}
