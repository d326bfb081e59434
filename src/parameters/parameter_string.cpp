#include "parameters/parameter_string.h"

template class Parameter_Impl<ParameterString, std::string, ParameterType::STRING>;
template class Parameter_Impl_Target<ParameterString, std::string, ParameterType::STRING>;

ParameterString::ParameterString(std::string* target, int id, std::string name, std::string value)
    : Parameter_Impl_Target(target, id, std::move(name), std::move(value))
{
}

std::string ParameterString::ValueToString() const { return mValue; }

bool ParameterString::ValueFromString(std::string const& text)
{
    mValue = text;
    OnChange();
    return true;
}
