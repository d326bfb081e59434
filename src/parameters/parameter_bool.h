#pragma once

#include "parameters/parameter_impl.h"

// A flag; its text is "1" or "0", and only those two read back.
class ParameterBool : public Parameter_Impl_Target<ParameterBool, bool, ParameterType::BOOL>
{
public:
    ParameterBool(bool* target, int id, std::string name, bool value);
};

extern template class Parameter_Impl<ParameterBool, bool, ParameterType::BOOL>;
extern template class Parameter_Impl_Target<ParameterBool, bool, ParameterType::BOOL>;
