#include "parameters/range_map.h"

#include <ostream>

namespace {

// (to1 - from1) * ((x - from0) / (to0 - from0)) + from1 in double precision,
// rounded to float once.
float interpolate(float x, float from0, float to0, float from1, float to1)
{
    double const t = (double(x) - double(from0)) / (double(to0) - double(from0));
    return float((double(to1) - double(from1)) * t + double(from1));
}

} // namespace

RangeMap::RangeMap(float inFrom, float inTo, float outFrom, float outTo)
    : mInFrom(inFrom)
    , mInTo(inTo)
    , mOutFrom(outFrom)
    , mOutTo(outTo)
{
}

RangeMap::~RangeMap() = default;

std::ostream& operator<<(std::ostream& os, RangeMap const& map)
{
    return os << "in[" << double(map.mInFrom) << ".." << double(map.mInTo) << "]->out[" << double(map.mOutFrom)
              << ".." << double(map.mOutTo) << "]";
}

RangeMapLinear::RangeMapLinear(float inFrom, float inTo, float outFrom, float outTo)
    : RangeMap(inFrom, inTo, outFrom, outTo)
{
}

float RangeMapLinear::ToInputRangeWithoutRounding(float value) const
{
    return clamp_to_range(interpolate(value, mOutFrom, mOutTo, mInFrom, mInTo), mInFrom, mInTo);
}

float RangeMapLinear::ToOutputRange(float value) const
{
    return clamp_to_range(interpolate(value, mInFrom, mInTo, mOutFrom, mOutTo), mOutFrom, mOutTo);
}

std::unique_ptr<RangeMap> RangeMapLinear::Clone() const
{
    return std::make_unique<RangeMapLinear>(mInFrom, mInTo, mOutFrom, mOutTo);
}

RangeMapNonLinear::RangeMapNonLinear(float inFrom, float inTo, float outFrom, float outTo,
                                     std::function<float (float)> fromLinear, std::function<float (float)> toLinear)
    : RangeMap(inFrom, inTo, outFrom, outTo)
    , mFromLinear(std::move(fromLinear))
    , mToLinear(std::move(toLinear))
{
}

float RangeMapNonLinear::ToInputRangeWithoutRounding(float value) const
{
    float const a = mToLinear(mOutTo);
    float const b = mToLinear(mOutFrom);
    float const c = mToLinear(value);
    return clamp_to_range(interpolate(c, b, a, mInFrom, mInTo), mInFrom, mInTo);
}

float RangeMapNonLinear::ToOutputRange(float value) const
{
    float const a = mToLinear(mOutTo);
    float const b = mToLinear(mOutFrom);
    return mFromLinear(clamp_to_range(interpolate(value, mInFrom, mInTo, b, a), a, b));
}

std::unique_ptr<RangeMap> RangeMapNonLinear::Clone() const
{
    return std::make_unique<RangeMapNonLinear>(mInFrom, mInTo, mOutFrom, mOutTo, mFromLinear, mToLinear);
}
