#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

// Clamps value into the range between two bounds given in either order. A
// value that is not a number gives the lower bound.
inline float clamp_to_range(float value, float bound0, float bound1)
{
    float const lo = bound0 < bound1 ? bound0 : bound1;
    float const hi = bound0 < bound1 ? bound1 : bound0;
    float const atLeastLo = lo < value ? value : lo;
    return atLeastLo < hi ? atLeastLo : hi;
}

// Converts between the input range a widget shows and the output range the
// program stores, clamping into the target range both ways. A range whose
// second bound is below its first runs backwards. mStep is the step numeric
// parameters round input values to; the map itself never rounds.
class RangeMap
{
public:
    RangeMap(float inFrom, float inTo, float outFrom, float outTo);
    virtual ~RangeMap();

    // An output value on the input range, clamped, not brought to the step.
    virtual float ToInputRangeWithoutRounding(float value) const = 0;
    // An input value on the output range, clamped.
    virtual float ToOutputRange(float value) const = 0;

    // A map of the same kind with the same bounds (and functions); its step is 1.
    virtual std::unique_ptr<RangeMap> Clone() const = 0;

    float mInFrom;
    float mInTo;
    float mOutFrom;
    float mOutTo;
    float mStep = 1.0f;
};

// Writes in[inFrom..inTo]->out[outFrom..outTo].
std::ostream& operator<<(std::ostream& os, RangeMap const& map);

class RangeMapLinear : public RangeMap
{
public:
    RangeMapLinear(float inFrom, float inTo, float outFrom, float outTo);

    float ToInputRangeWithoutRounding(float value) const override;
    float ToOutputRange(float value) const override;
    std::unique_ptr<RangeMap> Clone() const override;
};

// Interpolates linearly in a warped space: mToLinear takes output values into
// it and mFromLinear brings results back. Both are monotonic over the output
// range and inverse to each other there (a signed square root and a signed
// square make the output grow with the square of the input).
class RangeMapNonLinear : public RangeMap
{
public:
    RangeMapNonLinear(float inFrom, float inTo, float outFrom, float outTo,
                      std::function<float (float)> fromLinear, std::function<float (float)> toLinear);

    float ToInputRangeWithoutRounding(float value) const override;
    float ToOutputRange(float value) const override;
    std::unique_ptr<RangeMap> Clone() const override;

    std::function<float (float)> mFromLinear;
    std::function<float (float)> mToLinear;
};
