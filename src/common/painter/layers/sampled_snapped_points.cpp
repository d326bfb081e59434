#include "common/painter/layers/sampled_snapped_points.h"

#include "common/painter/layers/canvas.h"
#include "parameters/parameter_coord.h"

Coord2d<float> SampledParamCoord2dF::GetValue()
{
    float const f = mpCanvas->mSampleFactor;
    return Coord2d<float>(mpParameter->mValue.x * f, mpParameter->mValue.y * f);
}

void SampledParamCoord2dF::SetValue(Coord2d<float> const& value)
{
    float const f = mpCanvas->mSampleFactor;
    mpParameter->mValue = Coord2d<float>(value.x / f, value.y / f);
    mpParameter->OnChange();
}

Coord2d<float> SampledCoord2dF::GetValue()
{
    float const f = mpCanvas->mSampleFactor;
    return Coord2d<float>(mpPoint->x * f, mpPoint->y * f);
}

void SampledCoord2dF::SetValue(Coord2d<float> const& value)
{
    float const f = mpCanvas->mSampleFactor;
    *mpPoint = Coord2d<float>(value.x / f, value.y / f);
}
