#include "parameters/parameter_number.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <ostream>
#include <sstream>
#include <type_traits>

namespace {

// Nearest whole number, halves away from zero, as an int.
int round_to_int(float value)
{
    return int(std::lround(value));
}

} // namespace

template <class P, class T, ParameterType::Enum E>
T Parameter_Impl_Target_Number<P, T, E>::GetInputValue() const
{
    float const step = mpRangeMap->mStep;
    float const stepped = std::round(mpRangeMap->ToInputRangeWithoutRounding(float(this->mValue)) / step) * step;
    if constexpr (std::is_integral_v<T>)
        return T(round_to_int(stepped));
    else
        return stepped;
}

template <class P, class T, ParameterType::Enum E>
T Parameter_Impl_Target_Number<P, T, E>::GetInputValueWithoutRounding() const
{
    // Truncates toward zero for ints.
    return T(mpRangeMap->ToInputRangeWithoutRounding(float(this->mValue)));
}

template <class P, class T, ParameterType::Enum E>
void Parameter_Impl_Target_Number<P, T, E>::SetInputValue(T const& value)
{
    float const output = mpRangeMap->ToOutputRange(float(value));
    if constexpr (std::is_integral_v<T>)
        this->mValue = T(round_to_int(output));
    else
        this->mValue = output;
    this->OnChange();
}

template <class P, class T, ParameterType::Enum E>
void Parameter_Impl_Target_Number<P, T, E>::SetOutputValue(T const& value)
{
    float const lo = std::min(mpRangeMap->mOutFrom, mpRangeMap->mOutTo);
    float const hi = std::max(mpRangeMap->mOutFrom, mpRangeMap->mOutTo);
    float const v = float(value);
    // Truncates toward zero for ints.
    this->mValue = T(v < lo ? lo : std::min(hi, v));
    this->OnChange();
}

template <class P, class T, ParameterType::Enum E>
void Parameter_Impl_Target_Number<P, T, E>::CopyValueFrom(Parameter* other)
{
    auto const source = dynamic_cast<Parameter_Impl<P, T, E> const*>(other);
    if (!source) {
        this->ReportClassMismatch("CopyValueFrom", other);
        return;
    }
    SetOutputValue(source->mValue);
}

template <class P, class T, ParameterType::Enum E>
void Parameter_Impl_Target_Number<P, T, E>::SetValueFrom(Parameter* other)
{
    auto const source = dynamic_cast<Parameter_Impl_Target_Number const*>(other);
    if (!source) {
        this->ReportClassMismatch("SetValueFrom", other);
        return;
    }
    RangeMap& mine = *mpRangeMap;
    RangeMap const& theirs = *source->mpRangeMap;
    if (mine.mInFrom != theirs.mInFrom || mine.mInTo != theirs.mInTo || mine.mOutFrom != theirs.mOutFrom
        || mine.mOutTo != theirs.mOutTo) {
        // The kind of map and its functions stay.
        mine.mInFrom = theirs.mInFrom;
        mine.mInTo = theirs.mInTo;
        mine.mOutFrom = theirs.mOutFrom;
        mine.mOutTo = theirs.mOutTo;
        mine.mStep = theirs.mStep;
    }
    SetOutputValue(source->mValue);
}

template <class P, class T, ParameterType::Enum E>
bool Parameter_Impl_Target_Number<P, T, E>::ValueFromString(std::string const& text)
{
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    T value{};
    if (!(is >> value))
        return false;
    SetOutputValue(value);
    return true;
}

template <class P, class T, ParameterType::Enum E>
std::ostream& Parameter_Impl_Target_Number<P, T, E>::Print(std::ostream& os) const
{
    return Base::Print(os) << " val_in:" << GetInputValue() << " val_out:" << this->mValue << " RangeMap:"
                           << *mpRangeMap << " target_var:" << *this->mpTargetVar
                           << " mValueOnChange:" << this->mValueOnChange;
}

template class Parameter_Impl<ParameterFloat, float, ParameterType::FLOAT>;
template class Parameter_Impl_Target<ParameterFloat, float, ParameterType::FLOAT>;
template class Parameter_Impl_Target_Number<ParameterFloat, float, ParameterType::FLOAT>;
template class Parameter_Impl<ParameterInt, int, ParameterType::INT>;
template class Parameter_Impl_Target<ParameterInt, int, ParameterType::INT>;
template class Parameter_Impl_Target_Number<ParameterInt, int, ParameterType::INT>;

ParameterFloat::ParameterFloat(float* target, int id, std::string name, float min, float max, float value)
    : ParameterFloat(target, id, std::move(name), min, max, min, max, value)
{
}

ParameterFloat::ParameterFloat(float* target, int id, std::string name, float inFrom, float inTo, float outFrom,
                               float outTo, float value)
    : ParameterFloat(target, id, std::move(name), std::make_unique<RangeMapLinear>(inFrom, inTo, outFrom, outTo),
                     value)
{
}

ParameterFloat::ParameterFloat(float* target, int id, std::string name, std::unique_ptr<RangeMap>&& map, float value)
    : Parameter_Impl_Target_Number(target, id, std::move(name), value, std::move(map))
{
}

float ParameterFloat::GetInputValue(float from, float to) const
{
    double const u = GetInputValue();
    double const t = (u - double(mpRangeMap->mInFrom)) / (double(mpRangeMap->mInTo) - double(mpRangeMap->mInFrom));
    return clamp_to_range(float((double(to) - double(from)) * t + double(from)), from, to);
}

void ParameterFloat::SetInputValue(float value, float from, float to)
{
    double const t = (double(value) - double(from)) / (double(to) - double(from));
    double const u = (double(mpRangeMap->mInTo) - double(mpRangeMap->mInFrom)) * t + double(mpRangeMap->mInFrom);
    SetInputValue(clamp_to_range(float(u), mpRangeMap->mInFrom, mpRangeMap->mInTo));
}

ParameterInt::ParameterInt(int* target, int id, std::string name, int min, int max, int value)
    : Parameter_Impl_Target_Number(target, id, std::move(name), value,
                                   std::make_unique<RangeMapLinear>(float(min), float(max), float(min), float(max)))
{
}
