#pragma once

#include "parameters/parameter_impl.h"

// A byte string (a layer's name, the paper's file name), held and written
// unchanged: no character set, trimming or length limit. Its text form is
// the string itself, and any text reads back.
class ParameterString : public Parameter_Impl_Target<ParameterString, std::string, ParameterType::STRING>
{
public:
    ParameterString(std::string* target, int id, std::string name, std::string value);

    std::string ValueToString() const override;
    bool ValueFromString(std::string const& text) override;
};

extern template class Parameter_Impl<ParameterString, std::string, ParameterType::STRING>;
extern template class Parameter_Impl_Target<ParameterString, std::string, ParameterType::STRING>;
