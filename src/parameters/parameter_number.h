#pragma once

#include <memory>

#include "parameters/parameter_impl.h"
#include "parameters/range_map.h"

// A number kept on the output range, shown to the user interface on the
// input range of its range map in whole steps. The constructors store a
// value as given; the setters and ValueFromString keep it in the output range.
template <class P, class T, ParameterType::Enum E>
class Parameter_Impl_Target_Number : public Parameter_Impl_Target<P, T, E>
{
    using Base = Parameter_Impl_Target<P, T, E>;

public:
    Parameter_Impl_Target_Number(T* target, int id, std::string name, T value, std::unique_ptr<RangeMap> map)
        : Base(target, id, std::move(name), value)
        , mpRangeMap(std::move(map))
    {
    }

    // The output value of the other parameter, clamped to this one's range.
    void CopyValueFrom(Parameter* other) override;
    // Takes over the other parameter's range bounds and step, then its value.
    void SetValueFrom(Parameter* other) override;
    // Reads one number like the template, then sets it as SetOutputValue
    // does: texts come from files, which may hold anything.
    bool ValueFromString(std::string const& text) override;
    std::ostream& Print(std::ostream& os) const override;

    // The value on the input range, brought to the map's step (halves away from zero).
    virtual T GetInputValue() const;
    virtual T GetInputValueWithoutRounding() const;
    // Sets the value from an input-range value; it is not brought to the step.
    virtual void SetInputValue(T const& value);
    // Sets the value from an output-range value, clamped to the output range.
    virtual void SetOutputValue(T const& value);

    // Never null.
    std::unique_ptr<RangeMap> mpRangeMap;

protected:
    // For clones: a map of its own with the same bounds.
    Parameter_Impl_Target_Number(Parameter_Impl_Target_Number const& other)
        : Base(other)
        , mpRangeMap(other.mpRangeMap->Clone())
    {
    }
};

class ParameterFloat : public Parameter_Impl_Target_Number<ParameterFloat, float, ParameterType::FLOAT>
{
public:
    // Input and output ranges both min..max.
    ParameterFloat(float* target, int id, std::string name, float min, float max, float value);
    ParameterFloat(float* target, int id, std::string name, float inFrom, float inTo, float outFrom, float outTo,
                   float value);
    ParameterFloat(float* target, int id, std::string name, std::unique_ptr<RangeMap>&& map, float value);

    using Parameter_Impl_Target_Number::GetInputValue;
    using Parameter_Impl_Target_Number::SetInputValue;

    // The input value re-expressed on the scale from..to, clamped to it.
    float GetInputValue(float from, float to) const;
    // Sets the parameter from a value given on the scale from..to.
    void SetInputValue(float value, float from, float to);
};

class ParameterInt : public Parameter_Impl_Target_Number<ParameterInt, int, ParameterType::INT>
{
public:
    // Input and output ranges both min..max.
    ParameterInt(int* target, int id, std::string name, int min, int max, int value);
};

extern template class Parameter_Impl<ParameterFloat, float, ParameterType::FLOAT>;
extern template class Parameter_Impl_Target<ParameterFloat, float, ParameterType::FLOAT>;
extern template class Parameter_Impl_Target_Number<ParameterFloat, float, ParameterType::FLOAT>;
extern template class Parameter_Impl<ParameterInt, int, ParameterType::INT>;
extern template class Parameter_Impl_Target<ParameterInt, int, ParameterType::INT>;
extern template class Parameter_Impl_Target_Number<ParameterInt, int, ParameterType::INT>;
